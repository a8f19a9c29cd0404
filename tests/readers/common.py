"""Output shared by the Python readers: one "key<TAB>value" line per item."""
import sys


def escape(text):
    return (str(text).replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\t", "\\t"))


def emit(key, value):
    sys.stdout.write(escape(key) + "\t" + escape(value) + "\n")


def column_letters(index):
    """0-based column index to its letters: 0 -> A, 26 -> AA."""
    letters = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def typed(value):
    """The reader's value with the name of its Python type: float:2.5, bool:True, str:x."""
    import datetime
    if isinstance(value, bool) or type(value).__name__ == "bool_":
        return "bool:" + str(bool(value))
    if isinstance(value, datetime.datetime) or type(value).__name__ == "Timestamp":
        return "datetime:" + value.isoformat()
    if isinstance(value, datetime.date):
        return "date:" + value.isoformat()
    if isinstance(value, datetime.time):
        return "time:" + value.isoformat()
    if isinstance(value, float) or type(value).__name__.startswith("float"):
        return "float:" + repr(float(value))
    if isinstance(value, int) or type(value).__name__.startswith("int"):
        return "int:" + str(int(value))
    if isinstance(value, str):
        return "str:" + value
    return type(value).__name__ + ":" + str(value)
