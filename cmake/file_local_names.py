#!/usr/bin/env python3
"""Groups source files into unity batches in which no two files declare the same file-local name.

The files of a batch are compiled as one translation unit, where their anonymous namespaces and
static declarations are one scope: a helper of one file could clash with another's or, worse,
silently stand in for it in overload resolution. A file-local name is one declared at namespace
scope inside an anonymous namespace, or declared static (or const) at namespace scope.

  file_local_names.py group SIZE FILE...   prints the batches, one a line, files separated by '|':
                                           each of one folder, at most SIZE files, in name order
  file_local_names.py check BATCHES STAMP  fails, naming the files and the name, when two files of a
                                           batch (one a line in the file BATCHES) share a local name
"""
import os
import re
import sys


def _strip(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    text = re.sub(r'R"([^(\s]*)\((.*?)\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return re.sub(r'^\s*#.*$', '', text, flags=re.M)


def _declared_name(head):
    """The name a declaration at namespace scope introduces, or None."""
    m = re.match(r'^(?:template ?<.*?> ?)?(?:struct|class|enum(?: class)?|union) (\w+)', head)
    if m:
        return m.group(1)
    m = re.match(r'^using (\w+) ?=', head)
    if m:
        return m.group(1)
    if head.startswith('namespace '):
        return None
    depth = 0
    for i, ch in enumerate(head):
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth -= 1
        elif ch in '(=[{' and depth <= 0:
            before = head[:i].rstrip()
            m = re.search(r'([\w:~]+)$', before)
            if not m or '::' in m.group(1) or re.search(r'\boperator\W*$', before):
                return None
            return m.group(1)
    m = re.search(r' (\w+)$', head)
    return m.group(1) if m else None


def local_names(path):
    with open(path, encoding='utf-8', errors='replace') as source:
        text = _strip(source.read())
    names = set()
    scopes = []  # one per open brace: 'anonymous', 'namespace' or 'other'
    statement = []
    for ch in text:
        at_namespace_scope = 'other' not in scopes
        if ch == '{':
            head = re.sub(r'\s+', ' ', ''.join(statement)).strip()
            statement = []
            if at_namespace_scope:
                m = re.match(r'^(?:inline )?namespace( [\w:]+)?$', head)
                if m:
                    scopes.append('namespace' if m.group(1) else 'anonymous')
                    continue
                if re.match(r'^extern "C"$', head):
                    scopes.append('namespace')
                    continue
                _record(head, 'anonymous' in scopes, names)
            scopes.append('other')
        elif ch == '}':
            if scopes:
                scopes.pop()
            statement = []
        elif ch == ';':
            if at_namespace_scope:
                _record(re.sub(r'\s+', ' ', ''.join(statement)).strip(), 'anonymous' in scopes, names)
            statement = []
        elif at_namespace_scope:
            statement.append(ch)
    return names


def _record(head, in_anonymous, names):
    if not head or head.startswith(('using namespace', 'template <>', 'template<>', 'extern ')):
        return
    if not in_anonymous and not re.match(r'^(?:template ?<.*?> ?)?(?:inline )?(?:static|constexpr|const) ', head):
        return
    name = _declared_name(head)
    if name:
        names.add(name)


def group(size, files):
    batches = []
    by_folder = {}
    for path in sorted(files):
        by_folder.setdefault(os.path.dirname(path), []).append(path)
    for folder in sorted(by_folder):
        folder_batches = []  # [files, names]
        for path in by_folder[folder]:
            names = local_names(path)
            for batch in folder_batches:
                if len(batch[0]) < size and not (batch[1] & names):
                    batch[0].append(path)
                    batch[1] |= names
                    break
            else:
                folder_batches.append([[path], set(names)])
        batches += [files for files, _ in folder_batches]
    return batches


def check(batches_file, stamp):
    problems = []
    with open(batches_file) as listing:
        for line in listing:
            files = [f for f in line.strip().split('|') if f]
            seen = {}
            for path in files:
                if not os.path.exists(path):
                    continue
                for name in sorted(local_names(path)):
                    if name in seen:
                        problems.append('  %s and %s both declare "%s"' % (seen[name], path, name))
                    else:
                        seen[name] = path
    if problems:
        sys.stderr.write('Files compiled together as one unit declare the same file-local name; '
                         'configure the build again (cmake on the build folder) to regroup them:\n'
                         + '\n'.join(problems) + '\n')
        return 1
    with open(stamp, 'w'):
        pass
    return 0


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] == 'group':
        for batch in group(int(sys.argv[2]), sys.argv[3:]):
            print('|'.join(batch))
    elif len(sys.argv) == 4 and sys.argv[1] == 'check':
        sys.exit(check(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
