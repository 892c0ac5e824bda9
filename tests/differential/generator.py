"""Random stand-in databases, one per seed, for both modes: hostile texts,
results and list shapes, out values left alone, and now and then a failure
planted at a random step."""

import random

from case_file import Case
from database import spell_text

INT_MIN, INT_MAX = -2**31, 2**31 - 1
INTERESTING_IDS = [0, 1, 2, 3, 7, 42, -1, -2, -7, INT_MIN, INT_MAX]
SJIS_WITH_BACKSLASH_TRAIL = ["表", "ソ", "能", "十", "予"]


class _Generator:
    def __init__(self, seed, variants, large):
        self.rng = random.Random(seed)
        self.large = large
        self.mode = self.rng.choice(["cell", "parts"])
        self.code_page = self.rng.choice([1252, 932])
        self.variants = variants.get(self.mode, [])
        self.variant = "full"
        self.database_pointer = ""
        self.globals = []
        self.generated = None  # the one generate line
        self.records = []
        self.answers = {}  # (method, id) -> payload after the id
        self.lists = []  # (method, id) of every list line, for planting failures
        self.texts = []  # (method, id) of every text line
        pool_size = self.rng.choice([3, 8, 20, 60])
        self.ids = [self.some_id() for _ in range(pool_size)]

    def chance(self, p):
        return self.rng.random() < p

    def some_id(self):
        if self.chance(0.4):
            return self.rng.choice(INTERESTING_IDS)
        return self.rng.choice([self.rng.randint(1, 1000), self.rng.randint(INT_MIN, INT_MAX)])

    def pick_id(self):
        return self.rng.choice(self.ids)

    def succeeding(self):
        return self.rng.choice([0, 0, 0, 0, 1, 2, INT_MAX, self.rng.randint(1, INT_MAX)])

    def failing(self):
        return self.rng.choice([-1, -1, INT_MIN, -2147024894, self.rng.randint(INT_MIN, -1)])

    def any_result(self):
        return self.failing() if self.chance(0.3) else self.succeeding()

    def raw_int(self):
        return self.rng.choice([0, 1, -1, 90, 270, 1270, -1905, INT_MIN, INT_MAX,
                                self.rng.randint(INT_MIN, INT_MAX)])

    def int_or_untouched(self):
        return "-" if self.chance(0.25) else str(self.raw_int())

    # Texts

    def text_byte(self):
        kind = self.rng.choices(["ascii", "quote", "backslash", "control", "delete", "high"],
                                [50, 8, 8, 12, 4, 18])[0]
        if kind == "ascii":
            return bytes([self.rng.randint(0x20, 0x7E)])
        if kind == "quote":
            return b'"'
        if kind == "backslash":
            return b"\\"
        if kind == "control":
            return bytes([self.rng.randint(0x01, 0x1F)])
        if kind == "delete":
            return b"\x7f"
        if self.code_page == 1252:
            return bytes([self.rng.randint(0x80, 0xFF)])
        return self.japanese_character()

    def japanese_character(self):
        if self.chance(0.2):
            return self.rng.choice(SJIS_WITH_BACKSLASH_TRAIL).encode("cp932")
        if self.chance(0.2):
            return bytes([self.rng.randint(0xA1, 0xDF)])
        while True:
            pair = bytes([self.rng.choice([*range(0x81, 0xA0), *range(0xE0, 0xFD)]),
                          self.rng.choice([*range(0x40, 0x7F), *range(0x80, 0xFD)])])
            try:
                pair.decode("cp932")
                return pair
            except UnicodeDecodeError:
                continue

    def undecodable(self):
        """Bytes that code page 932 rejects, at least where nothing follows them."""
        lead = self.rng.choice([*range(0x81, 0xA0), *range(0xE0, 0xFD)])
        return self.rng.choice([b"\x81\x7f", b"\x85\x40", b"\xa0", b"\xfd", b"\xff",
                                bytes([lead]), bytes([lead, self.rng.randint(0x01, 0x3F)])])

    def text(self):
        if self.chance(0.08):
            return None
        length = self.rng.choice([0, 1, 2, 3, 5, 8, 8, 13, 30, self.rng.randint(1, 300)])
        if self.large and self.chance(0.005):
            length = self.rng.randint(1000, 70000)
        return b"".join(self.text_byte() for _ in range(length))

    def text_line(self, method, i, result=None):
        if (method, i) in self.answers or self.chance(0.1):
            return
        result = self.any_result() if result is None else result
        self.answers[method, i] = b"%d %s" % (result, spell_text(self.text()))
        self.texts.append((method, i))

    # Lists

    def list_line(self, method, owner):
        """Writes the list of `owner` and gives the ids that the tool will read."""
        if (method, owner) in self.answers:
            return []
        length = self.rng.choice([0, 1, 1, 2, 3, 4, 6, self.rng.randint(7, 30)])
        ids = [self.pick_id() for _ in range(length)]
        shape = self.rng.choices(["absent", "empty", "null", "count0", "ids", "shorter"],
                                 [10, 8, 5, 5, 62, 10])[0]
        if shape == "absent":
            return []
        self.lists.append((method, owner))
        payload = {"empty": b"[]", "null": b"null", "count0": b"count=0 " + self.items(ids),
                   "ids": self.items(ids)}.get(shape)
        if shape == "shorter":
            if not ids:
                ids = [self.pick_id()]
            count = self.rng.randint(1, len(ids))
            payload = b"count=%d %s" % (count, self.items(ids))
            ids = ids[:count]
        self.answers[method, owner] = b"%d %s" % (self.succeeding(), payload)
        return ids if shape in ("ids", "shorter") else []

    def items(self, ids):
        return b"[" + b" ".join(b"%d" % i for i in ids) + b"]"

    # Content

    def cell(self, cell):
        self.text_line("GetDescription", cell)
        for pin in self.list_line("GetPins", cell):
            self.text_line("GetPinName", pin)
            self.text_line("GetPinPadstackName", pin)
            if ("GetPinLocation", pin) not in self.answers and self.chance(0.8):
                where = "null" if self.chance(0.2) else "%d %d" % (self.raw_int(), self.raw_int())
                self.answers["GetPinLocation", pin] = b"%d %s" % (self.any_result(), where.encode())
            if ("GetPinRotation", pin) not in self.answers and self.chance(0.8):
                self.answers["GetPinRotation", pin] = b"%d %s" % (
                    self.any_result(), self.int_or_untouched().encode())

    def part(self, part):
        for method in ("GetPartName", "GetPartLabel", "GetTopCellName", "GetBottomCellName"):
            self.text_line(method, part)
        for prop in self.list_line("GetPartProperties", part):
            if ("GetProperty", prop) not in self.answers:
                registry, value = self.int_or_untouched(), self.int_or_untouched()
                self.answers["GetProperty", prop] = b"%d %s %s" % (
                    self.succeeding(), registry.encode(), value.encode())
                if registry != "-":
                    self.text_line("GetPrpName", int(registry))
                if value != "-":
                    self.text_line("GetValueText", int(value))
        for symbol in self.list_line("GetSymDfnList", part):
            self.text_line("GetSymDfnName", symbol)
            for pin in self.list_line("GetSymPinList", symbol):
                self.text_line("GetSymPinName", pin)
                if ("GetSymPinOrdinal", pin) not in self.answers and self.chance(0.8):
                    self.answers["GetSymPinOrdinal", pin] = b"%d %s" % (
                        self.any_result(), self.int_or_untouched().encode())

    def library(self):
        name_getter = "GetName" if self.mode == "cell" else "GetPartNumber"
        count = self.rng.choice([0, 1, 1, 2, 3, 5, 8, 12, self.rng.randint(13, 40)])
        self.records = [self.pick_id() for _ in range(count)]
        if self.chance(0.1):
            self.generated_library()
        for record in dict.fromkeys(self.records):
            if (name_getter, record) not in self.answers:
                self.answers[name_getter, record] = b"%d %s" % (self.succeeding(),
                                                               spell_text(self.text()))
                self.texts.append((name_getter, record))
            (self.cell if self.mode == "cell" else self.part)(record)
        if self.mode == "cell" and self.chance(0.7):
            self.globals.append(b"GetCellDBBaseUnit %d %s" % (
                self.any_result(), self.int_or_untouched().encode()))
        if self.chance(0.2):
            self.globals.append(b"Loader %d" % self.succeeding())
        if self.chance(0.15):
            self.globals.append(b"%s %d" % (self.enumerator_line(), self.succeeding()))

    def generated_library(self):
        records = self.rng.randint(1, 5)
        if self.mode == "cell":
            self.generated = b"generate cells %d %d" % (records, self.rng.randint(0, 4))
        else:
            shape = tuple(self.rng.randint(0, 3) for _ in range(3))
            self.generated = b"generate parts %d %d %d %d" % ((records,) + shape)

    def enumerator_line(self):
        return b"GetCellEnum" if self.mode == "cell" else b"GetPartEnum"

    # Failures

    def plant_failure(self):
        kinds = {"loader": 3, "enumerator": 3, "null enumerator": 2, "next": 6, "name": 5,
                 "list": 10, "property": 5 if self.mode == "parts" else 0,
                 "undecodable": 10 if self.code_page == 932 else 0, "database pointer": 3,
                 "variant": 8 if self.variants else 0,
                 "record limit": 0.3 if self.large else 0, "long list": 0.5 if self.large else 0}
        kind = self.rng.choices(list(kinds), list(kinds.values()))[0]
        getattr(self, "plant_" + kind.replace(" ", "_"))()

    def plant_loader(self):
        self.globals.append(b"Loader %d" % self.failing())

    def plant_enumerator(self):
        self.globals.append(b"%s %d%s" % (self.enumerator_line(), self.failing(),
                                          b" null" if self.chance(0.5) else b""))

    def plant_null_enumerator(self):
        self.globals.append(b"%s %d null" % (self.enumerator_line(), self.succeeding()))

    def plant_next(self):
        self.globals.append(b"Next %d %d" % (self.rng.randint(1, len(self.records) + 1),
                                             self.any_result()))

    def plant_name(self):
        if self.records:
            name_getter = "GetName" if self.mode == "cell" else "GetPartNumber"
            self.answers[name_getter, self.rng.choice(self.records)] = b"%d %s" % (
                self.failing(), spell_text(self.text()))

    def plant_list(self):
        if not self.lists:
            return
        key = self.rng.choice(self.lists)
        self.answers[key] = self.rng.choice([
            b"%d [%d %d]" % (self.failing(), self.pick_id(), self.pick_id()),
            b"%d count=5 [1 2 3 4 5]" % self.failing(),
            b"0 count=-1 [1]",
            b"%d count=%d null" % (self.succeeding(), self.rng.choice([1, 3, INT_MAX])),
            b"0 count=%d [1]" % INT_MIN,
            b"0 [1..100001]",
            b"0 count=100001 null",
        ])

    def plant_property(self):
        properties = [i for method, i in self.answers if method == "GetProperty"]
        if properties:
            prop = self.rng.choice(properties)
            if self.chance(0.3):
                del self.answers["GetProperty", prop]
            else:
                self.answers["GetProperty", prop] = b"%d %d %d" % (
                    self.failing(), self.raw_int(), self.raw_int())

    def plant_undecodable(self):
        if self.texts:
            key = self.rng.choice(self.texts)
            text = self.text() or b""
            at = self.rng.randint(0, len(text))
            self.answers[key] = b"%d %s" % (self.succeeding(),
                                            spell_text(text[:at] + self.undecodable() + text[at:]))

    def plant_database_pointer(self):
        self.database_pointer = self.rng.choice([str(self.failing()), str(self.failing()) + ",null",
                                                 str(self.succeeding()) + ",null",
                                                 str(self.succeeding())])

    def plant_variant(self):
        self.variant = self.rng.choice(self.variants)

    def plant_record_limit(self):
        limit = self.rng.choice([100000, 100001])
        kind = b"cells %d 0" if self.mode == "cell" else b"parts %d 0 0 0"
        self.generated = b"generate " + kind % limit
        self.records = []

    def plant_long_list(self):
        # Only on a record that occurs once, so that the document holds the
        # list once: it already takes a minute to validate against the schema.
        once = [key for key in self.lists
                if key[0] != "GetSymPinList" and self.records.count(key[1]) == 1]
        if once:
            self.answers[self.rng.choice(once)] = b"0 [1..100000]"

    def database(self):
        lines = list(self.globals)
        if self.records:
            lines.append(b"records " + b" ".join(b"%d" % i for i in self.records))
        if self.generated:
            lines.append(self.generated)
        lines += [b"%s %d %s" % (method.encode(), i, payload)
                  for (method, i), payload in self.answers.items()]
        return b"".join(line + b"\n" for line in lines)


def generate(seed, variants, large=True):
    """The case of `seed`. `variants` maps each mode to the stand-in folders
    that lack exports of its library. Without `large`, no case writes a
    document of megabytes."""
    generator = _Generator(seed, variants, large)
    generator.library()
    for _ in range(generator.rng.choices([0, 1, 2, 3], [45, 40, 10, 5])[0]):
        generator.plant_failure()
    return Case("seed %d" % seed, generator.mode, generator.code_page, generator.variant,
                generator.database_pointer, generator.database())
