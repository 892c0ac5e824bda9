"""Writes check reports for the baseline fuzz target into FOLDER: texts
longer than the reader's 64 KiB chunk, of characters and escapes that a
chunk's end may cut, and a report of many findings.

Usage: write_long_baselines.py FOLDER
"""
import sys

HEAD = '{"report":"complib-audit check","fingerprints":"complib-audit-3","findings":['
# As they stand in the JSON text.
PIECES = ["\u00e9", "\u20ac", "\U0001f600", '\\"', "\\u00e9", "\\ud83d\\ude00", "\\u00e9\u20ac\\\\"]


def finding(message, number):
    return ('{"rule":"cell-without-pins","severity":"warning","file":"cells.json","record":"C",'
            f'"path":"","message":"{message}","fingerprint":"{number:016x}","suppressed":false}}')


def tail(count):
    return f'],"summary":{{"errors":0,"warnings":{count},"suppressed":0}}}}\r\n'


def main(folder):
    for at, piece in enumerate(PIECES):
        message = ("x" * at + piece) * (150000 // (at + len(piece)))
        with open(f"{folder}/long-text-{at}.json", "w", encoding="utf-8", newline="") as seed:
            seed.write(HEAD + finding(message, at) + ",\r\n" + finding(piece, at + 100) + tail(2))
    with open(f"{folder}/many-findings.json", "w", encoding="utf-8", newline="") as seed:
        seed.write(HEAD + ",\r\n".join(finding("m" * (at % 200), at * 7919) for at in range(3000)) + tail(3000))


if __name__ == "__main__":
    main(*sys.argv[1:])
