"""Cell styles as values: made with keyword arguments, shared by any number of cells."""

from __future__ import annotations

from typing import Any, Dict, Optional, Tuple, Union

Color = Union[str, int, Tuple[int, int, int], None]

# Colour names as spreadsheet writers' users know them.
_NAMED_COLORS = {
    "black": 0x000000, "white": 0xFFFFFF, "red": 0xFF0000, "green": 0x008000,
    "blue": 0x0000FF, "yellow": 0xFFFF00, "cyan": 0x00FFFF, "magenta": 0xFF00FF,
    "gray": 0x808080, "grey": 0x808080, "silver": 0xC0C0C0, "navy": 0x000080,
    "orange": 0xFF6600, "purple": 0x800080, "lime": 0x00FF00, "brown": 0x800000,
    "pink": 0xFF00FF,
}

# Border names: (line type, weight) of the library's border edges.
_BORDERS = {
    "thin": (1, 1), "medium": (1, 2), "thick": (1, 3), "hair": (2, 0), "dotted": (2, 1),
    "dashed": (3, 1), "medium_dashed": (3, 2), "dash_dot": (4, 1), "medium_dash_dot": (4, 2),
    "dash_dot_dot": (5, 1), "medium_dash_dot_dot": (5, 2), "slant_dash_dot": (6, 2),
    "double": (7, 3),
}

_HORIZONTAL = {
    None: 0, "general": 0, "left": 1, "center": 2, "centre": 2, "right": 3, "fill": 4,
    "justify": 5, "center_across": 6, "centre_across": 6, "distributed": 7,
    "justify_distributed": 8,
}
_VERTICAL = {
    None: 0, "top": 1, "bottom": 2, "center": 3, "vcenter": 3, "centre": 3, "justify": 4,
    "distributed": 5, "justify_distributed": 6,
}
_PATTERNS = {
    None: 0, "none": 0, "solid": 1, "gray75": 2, "gray50": 3, "gray25": 4, "gray125": 5,
    "gray0625": 6, "horizontal_stripe": 7, "vertical_stripe": 8,
    "reverse_diagonal_stripe": 9, "diagonal_stripe": 10, "diagonal_cross": 11,
    "thick_diagonal_cross": 12, "thin_horizontal_stripe": 13, "thin_vertical_stripe": 14,
    "thin_reverse_diagonal_stripe": 15, "thin_diagonal_stripe": 16,
    "thin_horizontal_cross": 17, "thin_diagonal_cross": 18,
}

_EDGES = ("left", "top", "right", "bottom", "diagonal_down", "diagonal_up")


def color_value(color: Color, what: str = "color") -> Optional[int]:
    """The library's 0x00BBGGRR value of a colour: "#RRGGBB", "RRGGBB", a name such as
    "red", an int 0xRRGGBB or an (r, g, b) tuple; None for none."""
    if color is None:
        return None
    rgb: Optional[int] = None
    if isinstance(color, str):
        text = color.strip().lower()
        if text in _NAMED_COLORS:
            rgb = _NAMED_COLORS[text]
        else:
            digits = text[1:] if text.startswith("#") else text
            if len(digits) == 8 and digits.startswith("ff"):  # ARGB, as pandas' styles give
                digits = digits[2:]
            if len(digits) == 3:
                digits = "".join(c * 2 for c in digits)
            if len(digits) == 6 and all(c in "0123456789abcdef" for c in digits):
                rgb = int(digits, 16)
    elif isinstance(color, bool):
        rgb = None
    elif isinstance(color, int):
        if 0 <= color <= 0xFFFFFF:
            rgb = color
    elif isinstance(color, tuple) and len(color) == 3 and all(
            isinstance(c, int) and 0 <= c <= 255 for c in color):
        rgb = (color[0] << 16) | (color[1] << 8) | color[2]
    if rgb is None:
        raise ValueError(f"{what} {color!r} is no colour: use '#RRGGBB', a name, 0xRRGGBB "
                         "or (r, g, b)")
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)


def _border(value: Any, what: str) -> Optional[Tuple[int, int]]:
    if value is None or value is False:
        return None
    if value is True:
        value = "thin"
    if isinstance(value, str) and value.lower() in _BORDERS:
        return _BORDERS[value.lower()]
    raise ValueError(f"{what} {value!r} is no border: use one of {', '.join(_BORDERS)}")


def _choice(table: Dict[Any, int], value: Any, what: str) -> int:
    key = value.lower() if isinstance(value, str) else value
    if key not in table:
        names = ", ".join(k for k in table if k is not None)
        raise ValueError(f"{what} {value!r} is not one of {names}")
    return table[key]


class Style:
    """A cell style: font, colours, fill, borders, alignment, number format and protection.

    Styles are values: made once with keyword arguments, used for any number of cells of
    any workbook, compared and hashed by what they hold. ``style.replace(**changes)`` makes
    a copy with some arguments changed.

    Keyword arguments: ``font_name``, ``font_size`` (points), ``bold``, ``italic``,
    ``underline``, ``strikeout``, ``font_color``; ``bg_color`` (the fill colour),
    ``pattern`` ("solid", "gray50", ...) and ``pattern_color``; ``border`` (all four sides:
    "thin", "medium", "thick", "dashed", "dotted", "double", ...), ``border_color``, and
    per side ``left``, ``top``, ``right``, ``bottom``, ``diagonal_down``, ``diagonal_up``
    with ``left_color`` and so on; ``align`` ("left", "center", "right", "fill", "justify",
    "center_across", "distributed"), ``valign`` ("top", "center", "bottom", "justify",
    "distributed"), ``wrap``, ``indent``, ``rotation`` (degrees), ``shrink``,
    ``vertical_text``; ``num_format`` ("0.00", "#,##0", "yyyy-mm-dd", ...); ``locked``
    (default True) and ``hidden`` (the formula hidden on a protected sheet).
    Colours are "#RRGGBB", a name ("red"), 0xRRGGBB or (r, g, b).
    """

    _FIELDS = (
        "font_name", "font_size", "bold", "italic", "underline", "strikeout", "font_color",
        "bg_color", "pattern", "pattern_color", "border", "border_color", "left", "top",
        "right", "bottom", "diagonal_down", "diagonal_up", "left_color", "top_color",
        "right_color", "bottom_color", "diagonal_down_color", "diagonal_up_color", "align",
        "valign", "wrap", "indent", "rotation", "shrink", "vertical_text", "num_format",
        "locked", "hidden",
    )
    __slots__ = ("_values", "_hash", "_arguments")

    def __init__(self, **kwargs: Any) -> None:
        unknown = set(kwargs) - set(self._FIELDS)
        if unknown:
            raise TypeError(f"Style() got unexpected keyword arguments: "
                            f"{', '.join(sorted(unknown))}")
        values = {k: v for k, v in kwargs.items() if v is not None}
        object.__setattr__(self, "_values", values)
        object.__setattr__(self, "_arguments", self._library_arguments(values))
        object.__setattr__(self, "_hash", hash(tuple(sorted(
            (k, repr(v)) for k, v in values.items()))))

    @staticmethod
    def _library_arguments(v: Dict[str, Any]) -> Dict[str, Any]:
        # Checked and converted once, when the style is made: errors name the argument.
        font_size = v.get("font_size", 0)
        if not isinstance(font_size, (int, float)) or isinstance(font_size, bool) or \
                font_size < 0:
            raise ValueError(f"font_size {font_size!r} is not a size in points")
        font_style = (bool(v.get("bold")) << 0) | (bool(v.get("italic")) << 1) | \
            (bool(v.get("strikeout")) << 2) | (bool(v.get("underline")) << 3)
        all_sides = _border(v.get("border"), "border")
        all_color = color_value(v.get("border_color"), "border_color")
        edges = []
        for index, edge in enumerate(_EDGES):
            line = _border(v[edge], edge) if edge in v else (all_sides if index < 4 else None)
            if line is None:
                edges.append(None)
                continue
            color = color_value(v[edge + "_color"], edge + "_color") \
                if edge + "_color" in v else all_color
            edges.append((line[0], line[1], 0 if color is None else color))
        bg_color = color_value(v.get("bg_color"), "bg_color")
        pattern = _choice(_PATTERNS, v.get("pattern"), "pattern")
        num_format = v.get("num_format", "General")
        if not isinstance(num_format, str):
            raise TypeError(f"num_format {num_format!r} is not a format text")
        return dict(
            font_name=v.get("font_name"), font_size=int(round(font_size)),
            font_style=font_style, font_color=color_value(v.get("font_color"), "font_color"),
            bg_color=bg_color, pattern=1 if pattern == 0 and bg_color is not None else pattern,
            pattern_color=color_value(v.get("pattern_color"), "pattern_color"), edges=edges,
            horizontal=_choice(_HORIZONTAL, v.get("align"), "align"),
            vertical=_choice(_VERTICAL, v.get("valign"), "valign"), wrap=bool(v.get("wrap")),
            indent=int(v.get("indent", 0)), rotate=int(v.get("rotation", 0)),
            shrink=bool(v.get("shrink")), vertical_text=bool(v.get("vertical_text")),
            number_format=num_format, protect=bool(v.get("locked", True)),
            hide_formula=bool(v.get("hidden")),
        )

    def __getattr__(self, name: str) -> Any:
        if name in Style._FIELDS:
            return self._values.get(name)
        raise AttributeError(name)

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("a Style cannot change: make another with replace()")

    def replace(self, **changes: Any) -> "Style":
        """A copy of this style with the given arguments changed (None removes one)."""
        values = dict(self._values)
        values.update(changes)
        return Style(**values)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Style) and self._values == other._values

    def __hash__(self) -> int:
        return self._hash

    def __repr__(self) -> str:
        inner = ", ".join(f"{k}={v!r}" for k, v in self._values.items())
        return f"Style({inner})"

    def __reduce__(self):
        return (_make_style, (self._values,))


def _make_style(values: Dict[str, Any]) -> Style:
    return Style(**values)


#: The header style of pandas' to_excel: bold, thin borders, centred at the top.
HEADER_STYLE = Style(bold=True, border="thin", align="center", valign="top")
