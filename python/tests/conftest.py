"""Readers for the package's tests: what openpyxl and pandas' readers hold of a saved file."""

import warnings

import pytest


@pytest.fixture
def read_xlsx():
    """Loads a saved .xlsx with openpyxl, failing on any warning it gives."""
    import openpyxl

    def load(path):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            return openpyxl.load_workbook(path)
    return load


@pytest.fixture
def read_frame():
    """A sheet read back by pandas (openpyxl for .xlsx, odfpy for .ods), without a header."""
    import pandas as pd

    def load(path, **kwargs):
        kwargs.setdefault("header", None)
        return pd.read_excel(path, **kwargs)
    return load
