"""The stand-in libraries' database text: reading it into what each getter
answers, and spelling values in it. The format is in standin/README.md."""

from dataclasses import dataclass, field

TEXT_GETTERS = {
    "GetName", "GetDescription", "GetPinName", "GetPinPadstackName",
    "GetPartNumber", "GetPartName", "GetPartLabel", "GetTopCellName", "GetBottomCellName",
    "GetPrpName", "GetValueText", "GetSymDfnName", "GetSymPinName",
}
LIST_GETTERS = {"GetPins", "GetPartProperties", "GetSymDfnList", "GetSymPinList"}
INT_GETTERS = {"GetPinRotation", "GetSymPinOrdinal"}
PAIR_GETTERS = {"GetPinLocation"}
PROPERTY_GETTERS = {"GetProperty"}

_ESCAPES = {ord('"'): b'\\"', ord("\\"): b"\\\\"}


class DatabaseSyntaxError(Exception):
    pass


@dataclass
class Database:
    loader: int = 0
    enumerator: tuple = (0, False)  # result, out pointer left null
    next_results: dict = field(default_factory=dict)  # call number -> result
    base_unit: tuple = (0, 1)  # result, code or None when left alone
    records: list = field(default_factory=list)
    generated_cells: tuple = None  # (N, M)
    generated_parts: tuple = None  # (N, P, S, Q)
    # method -> id -> answer; texts (result, bytes|None), lists (result, count,
    # ids|None), ints (result, value|None), pairs (result, (x, y)|None),
    # properties (result, registry|None, value|None)
    answers: dict = field(default_factory=dict)


def spell_text(text):
    """A byte string as a quoted database text; None is the word null."""
    if text is None:
        return b"null"
    out = bytearray(b'"')
    for byte in text:
        if byte in _ESCAPES:
            out += _ESCAPES[byte]
        elif byte < 0x20 or byte == 0x7F:
            out += b"\\x%02x" % byte
        else:
            out.append(byte)
    out += b'"'
    return bytes(out)


def _tokens(line):
    tokens = []
    at = 0
    while at < len(line):
        c = line[at:at + 1]
        if c in (b" ", b"\t"):
            at += 1
        elif c == b"#":
            break
        elif c in (b"[", b"]"):
            tokens.append(c.decode())
            at += 1
        elif c == b'"':
            text, at = _text(line, at + 1)
            tokens.append(text)
            if at < len(line) and line[at:at + 1] not in (b" ", b"\t", b"#"):
                raise DatabaseSyntaxError("expected a space after the closing quote")
        else:
            end = at
            while end < len(line) and line[end:end + 1] not in b' \t#[]"':
                end += 1
            tokens.append(line[at:end].decode("ascii"))
            at = end
    return tokens


def _text(line, at):
    simple = {b'"': b'"', b"\\": b"\\", b"t": b"\t", b"r": b"\r", b"n": b"\n"}
    text = bytearray()
    while at < len(line):
        c = line[at:at + 1]
        at += 1
        if c == b'"':
            return bytes(text), at
        if c != b"\\":
            text += c
            continue
        escape = line[at:at + 1]
        at += 1
        if escape in simple:
            text += simple[escape]
        elif escape == b"x":
            byte = int(line[at:at + 2], 16)
            if byte == 0:
                raise DatabaseSyntaxError("zero byte in a text")
            text.append(byte)
            at += 2
        else:
            raise DatabaseSyntaxError("unknown escape")
    raise DatabaseSyntaxError("text without its closing quote")


def _int(token):
    if not isinstance(token, str):
        raise DatabaseSyntaxError("expected an int")
    value = int(token)
    if not -2**31 <= value < 2**31:
        raise DatabaseSyntaxError("int out of range")
    return value


def _items(tokens):
    ids = []
    for token in tokens:
        if isinstance(token, str) and ".." in token:
            first, last = (_int(part) for part in token.split(".."))
            ids.extend(range(first, last + 1))
        else:
            ids.append(_int(token))
    return ids


def _int_or_untouched(token):
    return None if token == "-" else _int(token)


def _list_payload(tokens):
    count = None
    if tokens and isinstance(tokens[0], str) and tokens[0].startswith("count="):
        count = _int(tokens[0][len("count="):])
        tokens = tokens[1:]
    if tokens == ["null"]:
        ids = None
    elif tokens[:1] == ["["] and tokens[-1:] == ["]"]:
        ids = _items(tokens[1:-1])
    else:
        raise DatabaseSyntaxError("bad list")
    if count is None:
        count = len(ids) if ids is not None else 0
    return count, ids


def _answer(method, tokens):
    if method in TEXT_GETTERS:
        (text,) = tokens
        return None if text == "null" else text
    if method in LIST_GETTERS:
        return _list_payload(tokens)
    if method in INT_GETTERS:
        (value,) = tokens
        return _int_or_untouched(value)
    if method in PAIR_GETTERS:
        return None if tokens == ["null"] else (_int(tokens[0]), _int(tokens[1]))
    if method in PROPERTY_GETTERS:
        registry, value = tokens
        return _int_or_untouched(registry), _int_or_untouched(value)
    raise DatabaseSyntaxError("unknown method " + method)


def parse(data):
    database = Database()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    for raw in data.split(b"\n"):
        tokens = _tokens(raw[:-1] if raw.endswith(b"\r") else raw)
        if not tokens:
            continue
        keyword, rest = tokens[0], tokens[1:]
        if keyword == "Loader":
            database.loader = _int(rest[0])
        elif keyword in ("GetCellEnum", "GetPartEnum"):
            database.enumerator = (_int(rest[0]), rest[1:] == ["null"])
        elif keyword == "Next":
            database.next_results[_int(rest[0])] = _int(rest[1])
        elif keyword == "GetCellDBBaseUnit":
            database.base_unit = (_int(rest[0]), _int_or_untouched(rest[1]))
        elif keyword == "records":
            database.records.extend(_items(rest))
        elif keyword == "generate":
            counts = tuple(_int(token) for token in rest[1:])
            if rest[0] == "cells":
                database.generated_cells = counts
            else:
                database.generated_parts = counts
            database.records.extend(range(1, counts[0] + 1))
        else:
            answer = _answer(keyword, rest[2:])
            answer = tuple(answer) if keyword in LIST_GETTERS | PROPERTY_GETTERS else (answer,)
            database.answers.setdefault(keyword, {})[_int(rest[0])] = (_int(rest[1]),) + answer
    return database

