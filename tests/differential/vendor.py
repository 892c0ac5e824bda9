"""What the stand-in libraries answer to each call, from a parsed database
(standin/README.md): per-id lines first, then the generated library, then the
defaults. An answer's out value None means the library left it alone."""

FILE_NOT_FOUND = -2147024894


def _generated_texts(cells, parts):
    """Method -> (the highest generated id, the text of an id)."""
    def numbered(form):
        return lambda i: form % i

    texts = {}
    if cells:
        count, pins = cells
        texts.update(GetName=(count, numbered(b"C%d")), GetDescription=(count, numbered(b"cell %d")),
                     GetPinName=(count * pins, numbered(b"P%d")),
                     GetPinPadstackName=(count * pins, lambda i: b"PAD%d" % (i % 4)))
    if parts:
        count, properties, symbols, pins = parts
        texts.update(
            GetPartNumber=(count, numbered(b"PN%d")), GetPartName=(count, numbered(b"part %d")),
            GetPartLabel=(count, numbered(b"U%d")), GetTopCellName=(count, numbered(b"C%d")),
            GetBottomCellName=(count, lambda i: b""), GetPrpName=(properties, numbered(b"prop%d")),
            GetValueText=(count * properties, numbered(b"value %d")),
            GetSymDfnName=(count * symbols, numbered(b"SYM%d")),
            GetSymPinName=(count * symbols * pins, numbered(b"SP%d")))
    return texts


def _generated_list(method, i, cells, parts):
    def block(size):
        return list(range((i - 1) * size + 1, i * size + 1))

    if cells and method == "GetPins" and 1 <= i <= cells[0]:
        return block(cells[1])
    if parts:
        count, properties, symbols, pins = parts
        if method == "GetPartProperties" and 1 <= i <= count:
            return block(properties)
        if method == "GetSymDfnList" and 1 <= i <= count:
            return block(symbols)
        if method == "GetSymPinList" and 1 <= i <= count * symbols:
            return block(pins)
    return None


class Library:
    """One run's view of a stand-in library serving `database` (None: the
    database file cannot be read)."""

    def __init__(self, database, database_pointer=None):
        self.db = database
        self.database_pointer = database_pointer
        self.next_calls = 0
        self.position = 0
        self.generated_texts = _generated_texts(database.generated_cells, database.generated_parts) \
            if database else {}

    def _line(self, method, i):
        return self.db.answers.get(method, {}).get(i)

    def loader(self):
        return self.db.loader if self.db is not None else FILE_NOT_FOUND

    def database_object(self):
        """(result, whether an object was handed out)."""
        if not self.database_pointer:
            return 0, True
        result, _, null = self.database_pointer.partition(",")
        return int(result), null != "null"

    def next(self):
        """(result, id or None, fetched or None)."""
        self.next_calls += 1
        if self.next_calls in self.db.next_results:
            return self.db.next_results[self.next_calls], None, None
        if self.position < len(self.db.records):
            self.position += 1
            return 0, self.db.records[self.position - 1], 1
        return 1, None, 0

    def text(self, method, i):
        line = self._line(method, i)
        if line:
            return line
        last, text = self.generated_texts.get(method, (0, None))
        return (0, text(i)) if 1 <= i <= last else (-1, None)

    def id_list(self, method, i):
        """(result, count, ids or None)."""
        line = self._line(method, i)
        if line:
            return line
        ids = _generated_list(method, i, self.db.generated_cells, self.db.generated_parts)
        return (0, len(ids), ids) if ids is not None else (0, 0, None)

    def integer(self, method, i):
        line = self._line(method, i)
        if line:
            return line
        cells, parts = self.db.generated_cells, self.db.generated_parts
        if method == "GetPinRotation" and cells and 1 <= i <= cells[0] * cells[1]:
            return 0, (i % 4) * 90
        if method == "GetSymPinOrdinal" and parts and 1 <= i <= parts[0] * parts[2] * parts[3]:
            return 0, (i - 1) % parts[3] + 1
        return -1, None

    def location(self, i):
        line = self._line("GetPinLocation", i)
        if line:
            return line
        cells = self.db.generated_cells
        if cells and 1 <= i <= cells[0] * cells[1]:
            return 0, (10 * i, -i)
        return -1, None

    def property(self, i):
        """(result, registry id or None, value id or None)."""
        line = self._line("GetProperty", i)
        if line:
            return line
        parts = self.db.generated_parts
        if parts and 1 <= i <= parts[0] * parts[1]:
            return 0, (i - 1) % parts[1] + 1, i
        return -1, None, None
