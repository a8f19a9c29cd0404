// Prints what SheetJS reads from a workbook: "Sheet!A1<TAB>t:value" for every cell, with
// ".f" (formula), ".w" (formatted text), ".z" (number format), ".c" (comments), ".l" (link)
// and ".tip" (its screen tip) keys, ".h" and ".ch" (the HTML of a cell's and of a comment's
// rich-text runs, where they have runs), "Sheet!merges", "Sheet!autofilter", "Sheet!hidden"
// (1 hidden, 2 very hidden) and the defined names ("!name.N", "Sheet!name.N").
// Usage: node read_sheetjs.js FILE
"use strict";
const path = require("path");
const XLSX = require(path.join(__dirname, "node_modules", "xlsx"));

function escape(text) {
  return String(text).replace(/\\/g, "\\\\").replace(/\n/g, "\\n").replace(/\r/g, "\\r")
      .replace(/\t/g, "\\t");
}
const lines = [];
function emit(key, value) { lines.push(escape(key) + "\t" + escape(value)); }

const workbook = XLSX.readFile(process.argv[2], {cellFormula: true, cellNF: true,
                                                 cellDates: true, cellStyles: true});
(workbook.Workbook && workbook.Workbook.Names || []).forEach((entry) => {
  const scope = entry.Sheet === undefined ? "" : workbook.SheetNames[entry.Sheet];
  emit(scope + "!name." + entry.Name, entry.Ref);
});
(workbook.Workbook && workbook.Workbook.Sheets || []).forEach((entry) => {
  if (entry.Hidden) emit(entry.name + "!hidden", String(entry.Hidden));
});
for (const name of workbook.SheetNames) {
  const sheet = workbook.Sheets[name];
  for (const ref of Object.keys(sheet)) {
    if (ref[0] === "!") continue;
    const cell = sheet[ref];
    const key = name + "!" + ref;
    let value = cell.v;
    if (cell.t === "d" && value instanceof Date) value = value.toISOString();
    if (cell.t === "e") value = cell.w;
    if (cell.t !== "z") emit(key, cell.t + ":" + value);
    if (cell.f !== undefined) emit(key + ".f", cell.f);
    if (cell.w !== undefined) emit(key + ".w", cell.w);
    if (cell.z !== undefined && cell.z !== "General") emit(key + ".z", cell.z);
    if (cell.c !== undefined) emit(key + ".c", cell.c.map((c) => c.t).join("\n"));
    const rich = (raw) => raw !== undefined && /<(\w+:)?r>/.test(raw);
    if (rich(cell.r) && cell.h !== undefined) emit(key + ".h", cell.h);
    if (cell.c !== undefined && cell.c.some((c) => rich(c.r)))
      emit(key + ".ch", cell.c.map((c) => c.h).join("\n"));
    if (cell.l !== undefined) {
      emit(key + ".l", cell.l.Target);
      if (cell.l.Tooltip !== undefined) emit(key + ".tip", cell.l.Tooltip);
    }
  }
  const merges = (sheet["!merges"] || []).map((m) => XLSX.utils.encode_range(m)).sort();
  emit(name + "!merges", merges.join(" "));
  if (sheet["!autofilter"] !== undefined) emit(name + "!autofilter", sheet["!autofilter"].ref);
  (sheet["!cols"] || []).forEach((col, i) => {
    if (col && col.hidden) emit(name + "!" + XLSX.utils.encode_col(i) + ":hidden", "true");
  });
  (sheet["!rows"] || []).forEach((row, i) => {
    if (row && row.hidden) emit(name + "!" + (i + 1) + ":hidden", "true");
  });
}
process.stdout.write(lines.join("\n") + (lines.length ? "\n" : ""));
