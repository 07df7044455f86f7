#!/usr/bin/env python3
"""Adds up a run of scripts/test: how many test cases ran in how many executables, and which failed,
for each build and for both together (the last line before the failures).

Arguments: --ctest-arguments and what the run gave ctest, as one string; then four per build:
LABEL LISTING LOG STATUS, where LISTING is `ctest --show-only=json-v1` of the tests the run
selected, LOG ctest's own log of the run (--output-log) and STATUS ctest's exit status. A
GoogleTest executable writes the report of its cases to the file its test's GTEST_OUTPUT names
(cmake/KPL.cmake); one whose report is missing or unreadable ended before writing it (timed out,
crashed, killed) and counts as failed. A test that writes no report (a fuzz replay) counts only
through ctest's verdict, and so does an executable that failed after all its cases passed (a leak
found at exit). A build whose run selected no test at all (a filter that matches nothing, a build
without tests) fails too, saying so. Exits 1 when anything failed."""
import json
import os
import re
import sys


def listed_tests(path):
    """The tests of a listing: (name, executable, report file or None)."""
    with open(path) as listing:
        data = json.load(listing)
    tests = []
    for test in data.get("tests", []):
        command = test.get("command") or []
        report = None
        for prop in test.get("properties", []):
            if prop.get("name") == "ENVIRONMENT":
                for variable in prop.get("value", []):
                    if variable.startswith("GTEST_OUTPUT=json:"):
                        report = variable[len("GTEST_OUTPUT=json:"):]
        executable = os.path.basename(command[0]) if command else test["name"]
        tests.append((test["name"], executable, report))
    return tests


def ctest_failures(path):
    """ctest's verdicts from its log: failed test name -> reason (Failed, Timeout, SEGFAULT, ...)."""
    try:
        with open(path, errors="replace") as log:
            text = log.read()
    except OSError:
        return {}
    start = text.rfind("The following tests FAILED:")
    if start < 0:
        return {}
    verdicts = {}
    for line in text[start:].splitlines()[1:]:
        match = re.match(r"\s+\d+ - (.+) \((.+)\)$", line)
        if not match:
            break
        verdicts[match.group(1)] = match.group(2)
    return verdicts


def summarize(label, listing, log, status, ctest_arguments, failures):
    """Adds one build's run to failures; returns (cases, executables, failed)."""
    cases = failed = 0
    executables = set()
    verdicts = ctest_failures(log)
    try:
        tests = listed_tests(listing)
    except (OSError, ValueError, KeyError):
        failures.append("ctest (%s): could not list its tests" % label)
        return 0, 0, 1
    if not tests:
        why = ("none matched the arguments (%s)" % ctest_arguments) if ctest_arguments else "the build has none"
        failures.append("ctest (%s): no test ran: %s" % (label, why))
        return 0, 0, 1
    for name, executable, report in tests:
        verdict = verdicts.get(name)
        if report is None:
            if verdict:
                failed += 1
                failures.append("%s (%s): %s" % (name, label, verdict))
            continue
        executables.add(executable)
        try:
            with open(report) as file:
                data = json.load(file)
        except (OSError, ValueError) as error:
            why = "ended without its report" if isinstance(error, OSError) else "left an unreadable report"
            failed += 1
            failures.append("%s (%s): %s%s" % (name, label, why, " (%s)" % verdict if verdict else ""))
            continue
        failed_cases = 0
        for suite in data.get("testsuites", []):
            for case in suite.get("testsuite", []):
                if case.get("status") != "RUN" or case.get("result") in ("SKIPPED", "SUPPRESSED"):
                    continue
                cases += 1
                if case.get("failures"):
                    failed_cases += 1
                    failures.append("%s.%s (%s)" % (suite.get("name"), case.get("name"), label))
        failed += failed_cases
        if verdict and not failed_cases:
            failed += 1
            failures.append("%s (%s): exited in error after all its cases passed (%s)" % (name, label, verdict))
    if status != 0 and not failed:
        failed += 1
        failures.append("ctest (%s): ended with status %d, though none of its tests says it failed" % (label, status))
    return cases, len(executables), failed


def main(arguments):
    total_cases = total_executables = total_failed = 0
    failures = []
    ctest_arguments = ""
    if arguments[:1] == ["--ctest-arguments"]:
        ctest_arguments, arguments = arguments[1], arguments[2:]
    for index in range(0, len(arguments) - 3, 4):
        label, listing, log, status = arguments[index:index + 4]
        cases, executables, failed = summarize(label, listing, log, int(status), ctest_arguments, failures)
        print("test: %s: %d test cases ran in %d executables, %d failed" % (label, cases, executables, failed))
        total_cases += cases
        total_executables += executables
        total_failed += failed
    print("test: %d test cases ran in %d executables, %d failed" % (total_cases, total_executables, total_failed))
    for failure in failures:
        print("test: failed %s" % failure)
    return 1 if total_failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
