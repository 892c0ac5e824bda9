"""The platform's strict decoding of an ANSI code page, read from what
code_page_probe.exe printed under that code page."""


class Undecodable(Exception):
    pass


class CodePage:
    def __init__(self, probe_output):
        lines = probe_output.replace("\r", "").splitlines()
        self.number = int(lines[0].split()[1])
        self.lead_bytes = set()
        self.texts = {}  # one character's bytes -> its text, None when rejected
        for line in lines[1:]:
            key, value = line.split()
            if key == "lead":
                self.lead_bytes.add(int(value, 16))
            else:
                self.texts[bytes.fromhex(key)] = \
                    None if value == "-" else bytes.fromhex(value).decode("utf-16-be", "surrogatepass")
        self.ascii_as_is = all(self.texts.get(bytes([b])) == chr(b) for b in range(1, 0x80))

    def _characters(self, text):
        at = 0
        while at < len(text):
            size = 2 if text[at] in self.lead_bytes and at + 1 < len(text) else 1
            yield text[at:at + size]
            at += size

    def decode(self, text):
        """The text as a str, lone surrogates included; raises Undecodable."""
        if self.ascii_as_is and text.isascii():
            return text.decode("ascii")
        decoded = [self.texts[character] for character in self._characters(text)]
        if None in decoded:
            raise Undecodable()
        return "".join(decoded)
