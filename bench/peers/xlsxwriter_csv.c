/* Writes a CSV file as one .xlsx worksheet with libxlsxwriter, the cells typed the way
 * kelvane-convert types them: a plain decimal number (optional sign, digits, optional dot
 * and digits, optional exponent) becomes a number cell, anything else a text cell.
 *
 * Usage: xlsxwriter_csv [--constant-memory] INPUT.csv OUTPUT.xlsx
 *
 * The reader handles quoted fields and doubled quotes within one line, which is all the
 * comparison data set needs; it reads line by line, so constant_memory mode stays small. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

static int is_plain_number(const char* s, size_t n) {
  size_t i = 0, digits = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < n && isdigit((unsigned char)s[i]))
    ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isdigit((unsigned char)s[i]))
      ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t expDigits = 0;
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < n && isdigit((unsigned char)s[i]))
      ++i, ++expDigits;
    if (expDigits == 0) return 0;
  }
  return i == n;
}

/* Splits one line in place; returns the number of fields stored in fields[]. */
static int split_line(char* line, char** fields, int maxFields) {
  int count = 0;
  char* p = line;
  for (;;) {
    char* out = p;
    char* start = p;
    if (*p == '"') {
      ++p;
      for (;;) {
        if (*p == '\0') break;
        if (*p == '"') {
          if (p[1] == '"') {
            *out++ = '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        *out++ = *p++;
      }
      while (*p != ',' && *p != '\0')
        *out++ = *p++;
    } else {
      while (*p != ',' && *p != '\0')
        ++p;
      out = p;
    }
    char sep = *p;
    *out = '\0';
    if (count < maxFields) fields[count++] = start;
    if (sep == '\0') break;
    ++p;
  }
  return count;
}

int main(int argc, char** argv) {
  int argi = 1;
  lxw_workbook_options options = {.constant_memory = LXW_FALSE, .tmpdir = NULL};
  if (argi < argc && strcmp(argv[argi], "--constant-memory") == 0) {
    options.constant_memory = LXW_TRUE;
    ++argi;
  }
  if (argc - argi != 2) {
    fprintf(stderr, "usage: xlsxwriter_csv [--constant-memory] INPUT.csv OUTPUT.xlsx\n");
    return 64;
  }
  FILE* in = fopen(argv[argi], "rb");
  if (!in) {
    perror(argv[argi]);
    return 2;
  }
  lxw_workbook* workbook = workbook_new_opt(argv[argi + 1], &options);
  if (!workbook) {
    fprintf(stderr, "%s: cannot create workbook\n", argv[argi + 1]);
    fclose(in);
    return 4;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "data");

  char* line = NULL;
  size_t capacity = 0;
  ssize_t length;
  char* fields[256];
  lxw_row_t row = 0;
  while ((length = getline(&line, &capacity, in)) >= 0) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
      line[--length] = '\0';
    int count = split_line(line, fields, 256);
    for (int col = 0; col < count; ++col) {
      const char* field = fields[col];
      size_t n = strlen(field);
      if (n == 0) continue;
      if (is_plain_number(field, n))
        worksheet_write_number(sheet, row, (lxw_col_t)col, strtod(field, NULL), NULL);
      else
        worksheet_write_string(sheet, row, (lxw_col_t)col, field, NULL);
    }
    ++row;
  }
  free(line);
  fclose(in);
  lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    fprintf(stderr, "%s: %s\n", argv[argi + 1], lxw_strerror(error));
    return 4;
  }
  return 0;
}
