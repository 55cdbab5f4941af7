#!/usr/bin/env python3
"""Source rules the compiler does not enforce. Exits 1 and names each breach.

1. No temporary built inside a co_await expression: a braced initialiser,
   an initializer list, a QStringList{...} or QVariantMap{...} argument, an
   awaiter built in place, a lambda. GCC 12 can destroy such a temporary
   twice. Name it first: `auto args = ...; co_await f(args);`.
2. No widget header in the layers without widgets (core, models, platform,
   providers, services).
3. No reading of the system clock outside Clock: every "now" and "today"
   goes through core/support/clock.h, so tests can set it.

Usage: check_sources.py [--root DIR] [--widgets-include DIR]
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h")
NO_WIDGET_LAYERS = ("core", "models", "platform", "providers", "services")

# Used when the QtWidgets include folder is not at hand.
KNOWN_WIDGET_HEADERS = {
    "QAbstractButton", "QAbstractItemView", "QAbstractScrollArea", "QAbstractSpinBox", "QAction",
    "QApplication", "QBoxLayout", "QButtonGroup", "QCheckBox", "QComboBox", "QDialog",
    "QDialogButtonBox", "QDockWidget", "QFileDialog", "QFormLayout", "QFrame", "QGraphicsView",
    "QGridLayout", "QGroupBox", "QHBoxLayout", "QHeaderView", "QInputDialog", "QLabel", "QLayout",
    "QLineEdit", "QListView", "QListWidget", "QMainWindow", "QMenu", "QMenuBar", "QMessageBox",
    "QPlainTextEdit", "QProgressBar", "QPushButton", "QRadioButton", "QScrollArea", "QScrollBar",
    "QSizePolicy", "QSlider", "QSpinBox", "QSplitter", "QStackedLayout", "QStackedWidget",
    "QStatusBar", "QStyle", "QStyledItemDelegate", "QStyleOption", "QSystemTrayIcon", "QTabBar",
    "QTabWidget", "QTableView", "QTableWidget", "QTextBrowser", "QTextEdit", "QToolBar",
    "QToolButton", "QToolTip", "QTreeView", "QTreeWidget", "QVBoxLayout", "QWidget", "QtWidgets",
}

# The one place allowed to read the system clock.
CLOCK_SOURCE = os.path.join("app", "core", "support", "clock.cpp")
SYSTEM_CLOCK = re.compile(
    r"\bQDateTime\s*::\s*(currentDateTime|currentDateTimeUtc|currentMSecsSinceEpoch|currentSecsSinceEpoch)\b"
    r"|\bQDate\s*::\s*currentDate\b|\bQTime\s*::\s*currentTime\b")

# Breaches kept on purpose, to show the checks find them.
SELF_TEST_FOLDER = os.path.join("tests", "source_rules") + os.sep

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def blank_comments_and_strings(text):
    """The text with comments and string/char literals replaced by spaces
    (newlines kept), so positions and line numbers stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        nxt = text[i + 1] if i + 1 < n else ""
        if c == "/" and nxt == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif c == "/" and nxt == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and nxt == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('"' + re.sub(r"[^\n]", " ", text[i + 1:j - 1]) + '"')
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def co_await_expression(code, start):
    """The awaited expression after the `co_await` at `start`: up to the
    `;` or `,` at its own depth, or the bracket that closes around it."""
    depth = 0
    i = start + len("co_await")
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and c in ";,":
            break
        i += 1
    return code[start + len("co_await"):i]


def line_of(code, pos):
    return code.count("\n", 0, pos) + 1


def check_co_await(path, code, problems):
    for m in re.finditer(r"\bco_await\b", code):
        expr = co_await_expression(code, m.start())
        if "{" in expr:
            snippet = " ".join(expr.split())
            if len(snippet) > 70:
                snippet = snippet[:67] + "..."
            problems.append(f"{path}:{line_of(code, m.start())}: temporary built inside co_await "
                            f"(name it first): co_await {snippet}")


def check_widget_includes(path, code, widget_headers, problems):
    for m in INCLUDE.finditer(code):
        header = m.group(1)
        name = header.split("/")[-1]
        if name.endswith(".h"):
            name = name[:-2]
        lowered = {h.lower() for h in widget_headers}
        if header.startswith("QtWidgets/") or name in widget_headers or (
                header.endswith(".h") and name in lowered):
            problems.append(f"{path}:{line_of(code, m.start(1))}: widget header <{header}> "
                            f"in a layer without widgets")


def check_clock(path, code, problems):
    if path == CLOCK_SOURCE:
        return
    for m in SYSTEM_CLOCK.finditer(code):
        problems.append(f"{path}:{line_of(code, m.start())}: reads the system clock; use Clock "
                        f"(core/support/clock.h)")


def widget_headers_from(folder):
    if not folder or not os.path.isdir(folder):
        return set(KNOWN_WIDGET_HEADERS)
    names = {f for f in os.listdir(folder) if re.fullmatch(r"Q[A-Za-z0-9]+", f)}
    return names | {"QtWidgets"}


def sources(root, sub):
    base = os.path.join(root, sub)
    for folder, _, files in os.walk(base):
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                full = os.path.join(folder, f)
                yield os.path.relpath(full, root), full


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--widgets-include", default="")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    widget_headers = widget_headers_from(args.widgets_include)

    problems = []
    checked = 0
    for sub in ("app", "engine", "addons", "host", "tools", "bench", "tests"):
        for rel, full in sources(root, sub):
            if rel.startswith(SELF_TEST_FOLDER):
                continue
            with open(full, encoding="utf-8", errors="replace") as fh:
                code = blank_comments_and_strings(fh.read())
            checked += 1
            check_co_await(rel, code, problems)
            parts = rel.split(os.sep)
            if parts[0] == "app":
                check_clock(rel, code, problems)
                if len(parts) > 2 and parts[1] in NO_WIDGET_LAYERS:
                    check_widget_includes(rel, code, widget_headers, problems)

    for p in problems:
        print(p)
    if problems:
        print(f"check_sources: {len(problems)} problem(s) in {checked} files")
        return 1
    print(f"check_sources: {checked} files follow the rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
