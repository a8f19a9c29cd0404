#!/usr/bin/python3
"""Runs pandas' own Excel writer tests (pandas/tests/io/excel/test_writers.py, as the
installed pandas ships them) with the engine "kelvane" added beside "xlsxwriter" (.xlsx) and
"odf" (.ods) in the engine parameters of TestExcelWriter, then checks that every test that
passes for one of those engines passes for kelvane with the same extension.

Usage: PYTHONPATH=<build>/python pandas-writer-suite.py [--work DIR] [pytest arguments]
Exit status 0 when the check holds, 1 when it does not, 2 when the suite could not run.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

import pytest

# Each engine of pandas whose passing tests kelvane must pass, with its extension.
PEERS = {"xlsxwriter": ".xlsx", "odf": ".ods"}
SUITE = "pandas.tests.io.excel.test_writers"


class AddEngine:
    """A pytest plugin that adds kelvane's parameters to the suite's engine lists before it
    is collected, and keeps only the peers' and kelvane's tests."""

    def pytest_configure(self, config):
        import importlib

        import kelvane  # noqa: F401  (registers the engine)
        module = importlib.import_module(SUITE)
        added = 0
        for mark in getattr(module.TestExcelWriter, "pytestmark", []):
            if mark.name == "parametrize" and mark.args[0] == "engine,ext":
                for ext in PEERS.values():
                    mark.args[1].append(pytest.param("kelvane", ext))
                    added += 1
        if added == 0:
            raise pytest.UsageError("the suite's TestExcelWriter has no engine parameters")

    def pytest_collection_modifyitems(self, config, items):
        engines = tuple(f"[{engine}-" for engine in (*PEERS, "kelvane"))
        keep = [item for item in items if item.nodeid.split("::")[1:2] == ["TestExcelWriter"]
                and any(engine in item.nodeid for engine in engines)]
        config.hook.pytest_deselected(items=[i for i in items if i not in keep])
        items[:] = keep


def outcomes(report_path):
    """test id -> "passed", "failed", "skipped" or "xfailed" from a JUnit report."""
    results = {}
    for case in ElementTree.parse(report_path).getroot().iter("testcase"):
        name = case.get("classname", "") + "::" + case.get("name", "")
        if case.find("failure") is not None or case.find("error") is not None:
            results[name] = "failed"
        elif case.find("skipped") is not None:
            skipped = case.find("skipped")
            results[name] = "xfailed" if skipped.get("type") == "pytest.xfail" else "skipped"
        else:
            results[name] = "passed"
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", default="pandas-suite", help="folder for the report")
    options, pytest_args = parser.parse_known_args()
    os.makedirs(options.work, exist_ok=True)
    report = os.path.join(options.work, "report.xml")
    import pandas
    package = os.path.dirname(pandas.__file__)
    suite = os.path.join(package, *SUITE.split(".")[1:]) + ".py"
    # The suite's path, not its module name, so that pandas' own conftest.py files load as
    # they do in pandas' test runs (with their command-line options).
    status = pytest.main(["-q", "-p", "no:cacheprovider", f"--rootdir={package}",
                          f"--confcutdir={os.path.dirname(package)}", suite,
                          f"--junitxml={report}", "-W", "ignore::FutureWarning",
                          *pytest_args], plugins=[AddEngine()])
    if status not in (pytest.ExitCode.OK, pytest.ExitCode.TESTS_FAILED) or \
            not os.path.exists(report):
        print(f"pandas-writer-suite: the suite did not run (pytest status {status})")
        return 2
    results = outcomes(report)
    missing, counts = [], {"passed": 0, "failed": 0}
    for name, outcome in sorted(results.items()):
        match = re.search(r"\[kelvane-(\.\w+)", name)
        if not match:
            continue
        counts["passed" if outcome in ("passed", "xfailed") else "failed"] += 1
        for engine, ext in PEERS.items():
            if ext != match.group(1):
                continue
            peer = name.replace("[kelvane-", f"[{engine}-", 1)
            if results.get(peer) == "passed" and outcome != "passed":
                missing.append(f"{name}: {outcome}, passed with {engine}")
    peers_passed = sum(1 for n, o in results.items() if o == "passed" and
                       any(f"[{e}-" in n for e in PEERS))
    print(f"pandas-writer-suite: kelvane {counts['passed']} passed, {counts['failed']} failed "
          f"or skipped; the peers passed {peers_passed}")
    for line in missing:
        print("  not passed with kelvane:", line)
    if counts["passed"] == 0:
        print("pandas-writer-suite: no kelvane test ran")
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
