"""pandas' ExcelWriter engine "kelvane"."""

import pandas  # noqa: F401  (ImportError without pandas: no engine then)


def register_engine() -> None:
    """Registers the engine with pandas for .xlsx, .ods and .xml."""
