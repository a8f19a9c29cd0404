#!/usr/bin/python3
"""Opens password-protected spreadsheets in LibreOffice through its Python-UNO bridge.

office_open.py PROFILE_DIR REQUESTS.json prints one JSON line per request: the cells of the
first sheet (as texts, up to the used range) when the file opened, else "refused".
A request is {"file": PATH, "password": TEXT or null, "unprotect": TEXT or null}; with
"unprotect", the first sheet is unprotected with that password, and the result says
whether it still is protected afterwards.
"""
import json
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(600):
        try:
            return resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.1)
    raise RuntimeError("LibreOffice did not answer")


def cells(document):
    sheet = document.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.RangeAddress
    return [[sheet.getCellByPosition(c, r).String for c in range(end.EndColumn + 1)]
            for r in range(end.EndRow + 1)]


def open_one(desktop, request):
    url = uno.systemPathToFileUrl(os.path.abspath(request["file"]))
    props = [prop("Hidden", True)]
    if request.get("password") is not None:
        props.append(prop("Password", request["password"]))
    try:
        document = desktop.loadComponentFromURL(url, "_blank", 0, tuple(props))
    except Exception as error:  # a wrong password is an exception or no document
        return {"file": request["file"], "result": "refused", "why": type(error).__name__}
    if document is None:
        return {"file": request["file"], "result": "refused"}
    try:
        answer = {"file": request["file"], "result": "opened", "cells": cells(document),
                  "shapes": document.Sheets.getByIndex(0).DrawPage.Count}
        if request.get("unprotect") is not None:
            sheet = document.Sheets.getByIndex(0)
            answer["protected_before"] = sheet.isProtected()
            try:
                sheet.unprotect(request["unprotect"])
            except Exception as error:
                answer["unprotect_error"] = type(error).__name__
            answer["protected_after"] = sheet.isProtected()
        return answer
    finally:
        document.close(True)


def main():
    profile, requests_file = sys.argv[1], sys.argv[2]
    with open(requests_file, encoding="utf-8") as f:
        requests = json.load(f)
    pipe = "kelvane_%d" % os.getpid()
    office = subprocess.Popen(
        ["soffice", "--headless", "--invisible", "--nologo", "--norestore",
         "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profile)),
         "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        context = connect(pipe)
        desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
        for request in requests:
            print(json.dumps(open_one(desktop, request), ensure_ascii=False), flush=True)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()


if __name__ == "__main__":
    main()
