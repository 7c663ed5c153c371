#!/usr/bin/env python3
"""Generates the text tree of a base-texts data file: the catalogue table (every key path with
its kind, parameters and English texts) and one C++ class per namespace and group with an
accessor per text. The data file's format is described at the top of the data file itself
(app/assets/l10n/base_texts.txt).

usage: l10n_gen.py --input FILE --header OUT.h --source OUT.cpp --class NAME --namespace NS
                   --catalogue FUNCTION [--header-include PATH] [--setting NAME=VALUE ...]
                   [--json OUT.json]

--json also writes the English texts nested by key-path segment (a list as an object of its
item indices, a plural as an object of its forms): what downloaded texts are checked against.
"""

import argparse
import json
import os
import re
import sys

KINDS = {"text", "int", "any", "num"}
PLURAL_FORMS = ["zero", "one", "two", "few", "many", "other"]
SEGMENT = re.compile(r"^[a-z][A-Za-z0-9]*$")
PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
SETTING = re.compile(r"\$\{([A-Z][A-Z0-9_]*)\}")
CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq signals slots emit foreach forever
""".split())


# Members of the C++ tree a namespace accessor must not hide.
TREE_MEMBERS = {"locale", "overrides", "catalogue", "lookup", "text", "plain", "format", "plural",
                "list", "listItem", "read", "create"}


class DataError(Exception):
    pass


class Param:
    def __init__(self, name, kind, fixed=None):
        self.name = name
        self.kind = kind
        self.fixed = fixed  # the value the accessor always passes, or None


class Entry:
    def __init__(self, line_no, key, accessor, params, kind, forms):
        self.line_no = line_no
        self.key = key
        self.segments = key.split(".")
        self.accessor = accessor
        self.declared = params      # in declaration order: the accessor's parameter order
        self.kind = kind            # Plain, Params, Plural, List
        self.forms = forms          # list of texts; for a plural, six slots (None when absent)
        self.params = []            # template order, then declared parameters not in a template


def fail(line_no, message):
    raise DataError(f"line {line_no}: {message}")


def utf16_len(text):
    return len(text.encode("utf-16-le")) // 2


def skip_json_string(text, i):
    """Index just past the JSON string literal that starts at text[i]."""
    assert text[i] == '"'
    i += 1
    while i < len(text):
        if text[i] == "\\":
            i += 2
            continue
        if text[i] == '"':
            return i + 1
        i += 1
    raise ValueError("unterminated string")


def parse_params(line_no, text):
    params = []
    if not text.strip():
        fail(line_no, "empty argument list")
    parts, depth_start, i = [], 0, 0
    while i < len(text):
        if text[i] == '"':
            i = skip_json_string(text, i)
            continue
        if text[i] == ",":
            parts.append(text[depth_start:i])
            depth_start = i + 1
        i += 1
    parts.append(text[depth_start:])
    for part in parts:
        m = re.match(r"^\s*([A-Za-z_][A-Za-z0-9_]*)\s*:\s*([a-z]+)\s*(?:=\s*(.+?))?\s*$", part)
        if not m:
            fail(line_no, f"bad argument {part.strip()!r}")
        name, kind, fixed = m.group(1), m.group(2), m.group(3)
        if kind not in KINDS:
            fail(line_no, f"argument {name}: unknown kind {kind!r} (text, int, any, num)")
        if fixed is not None:
            try:
                fixed = json.loads(fixed)
            except json.JSONDecodeError:
                fail(line_no, f"argument {name}: fixed value is not JSON")
            if kind == "int" and not isinstance(fixed, int):
                fail(line_no, f"argument {name}: fixed value is not an integer")
            if kind != "int" and not isinstance(fixed, (str, int, float)):
                fail(line_no, f"argument {name}: fixed value is not a text or number")
        if any(p.name == name for p in params):
            fail(line_no, f"argument {name} given twice")
        params.append(Param(name, kind, fixed))
    return params


def substitute_settings(line_no, text, settings):
    def repl(m):
        name = m.group(1)
        if name not in settings:
            fail(line_no, f"unknown build setting ${{{name}}}")
        return settings[name]
    return SETTING.sub(repl, text)


def parse_line(line_no, line, settings):
    m = re.match(r"^(\S+)", line)
    key = m.group(1)
    rest = line[len(key):].lstrip()
    accessor = True
    while rest.startswith("@"):
        flag = re.match(r"^@(\w+)", rest)
        if not flag or flag.group(1) != "keypath":
            fail(line_no, f"unknown flag {rest.split()[0]!r}")
        accessor = False
        rest = rest[flag.end():].lstrip()
    params = []
    if rest.startswith("("):
        i = 1
        while i < len(rest) and rest[i] != ")":
            i = skip_json_string(rest, i) if rest[i] == '"' else i + 1
        if i >= len(rest):
            fail(line_no, "unclosed argument list")
        params = parse_params(line_no, rest[1:i])
        rest = rest[i + 1:].lstrip()
    if not rest.startswith("="):
        fail(line_no, "expected '=' before the English text")
    try:
        value = json.loads(rest[1:].strip())
    except json.JSONDecodeError as e:
        fail(line_no, f"English text is not JSON: {e}")

    if isinstance(value, str):
        kind = "Params" if params else "Plain"
        forms = [value]
    elif isinstance(value, list):
        if params:
            fail(line_no, "a list takes no arguments")
        if not value or not all(isinstance(v, str) for v in value):
            fail(line_no, "a list must hold one or more texts")
        kind, forms = "List", value
    elif isinstance(value, dict):
        unknown = [k for k in value if k not in PLURAL_FORMS]
        if unknown or "other" not in value or not all(isinstance(v, str) for v in value.values()):
            fail(line_no, "a plural maps forms (zero one two few many other, 'other' required) to texts")
        if not any(p.name == "n" and p.kind in ("num", "int") for p in params):
            fail(line_no, "a plural needs the count argument n (num or int)")
        kind = "Plural"
        forms = [value.get(f) for f in PLURAL_FORMS]
    else:
        fail(line_no, "the English text must be a JSON text, list or plural object")
    forms = [substitute_settings(line_no, f, settings) if f is not None else None for f in forms]
    return Entry(line_no, key, accessor, params, kind, forms)


def validate(entries):
    seen = {}
    for e in entries:
        if not 2 <= len(e.segments) <= 6:
            fail(e.line_no, f"{e.key}: a key path has 2 to 6 segments")
        for s in e.segments:
            if not SEGMENT.match(s):
                fail(e.line_no, f"{e.key}: segment {s!r} is not an identifier starting lower-case")
        if e.key in seen:
            fail(e.line_no, f"{e.key}: also on line {seen[e.key]}")
        if e.segments[0] in TREE_MEMBERS:
            fail(e.line_no, f"{e.key}: the namespace name {e.segments[0]} is taken by the text tree")
        seen[e.key] = e.line_no

        declared = {p.name: p for p in e.declared}
        order = []
        for form in e.forms:
            if form is None:
                continue
            for name in PLACEHOLDER.findall(form):
                if name not in declared:
                    fail(e.line_no, f"{e.key}: placeholder {{{name}}} is not a declared argument")
                if name not in order:
                    order.append(name)
        for p in e.declared:
            if p.name not in order:
                if e.kind != "Plural" and p.fixed is None:
                    fail(e.line_no, f"{e.key}: argument {p.name} has no placeholder")
                order.append(p.name)
        e.params = order

    # A text and a group never share a key path, and the texts of every group stand together.
    groups = {}
    prefixes = {".".join(e.segments[:d]) for e in entries for d in range(1, len(e.segments))}
    for index, e in enumerate(entries):
        if e.key in prefixes:
            fail(e.line_no, f"{e.key} is a text and a group")
        for depth in range(1, len(e.segments)):
            prefix = ".".join(e.segments[:depth])
            if prefix in seen:
                fail(e.line_no, f"{e.key}: {prefix} is a text and a group")
            first, last = groups.get(prefix, (index, index))
            if last != index - 1 and prefix in groups:
                fail(e.line_no, f"{e.key}: the texts of {prefix} are not together")
            groups[prefix] = (first, index)


def cxx_string(text):
    out = []
    for ch in text:
        cp = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif 0x20 <= cp < 0x7F:
            out.append(ch)
        elif cp > 0xFFFF:
            out.append(f"\\U{cp:08X}")
        else:
            out.append(f"\\u{cp:04X}")
    return 'u"' + "".join(out) + '"'


def pieces_of(text, params):
    """Literal runs and placeholders of an English text, in UTF-16 offsets."""
    pieces, pos, offset = [], 0, 0
    for m in PLACEHOLDER.finditer(text):
        literal = text[pos:m.start()]
        if literal:
            pieces.append((offset, utf16_len(literal), -1))
            offset += utf16_len(literal)
        pieces.append((0, 0, params.index(m.group(1))))
        offset += utf16_len(m.group(0))
        pos = m.end()
    literal = text[pos:]
    if literal and pieces:
        pieces.append((offset, utf16_len(literal), -1))
    return pieces


def class_name(segments):
    return "_".join(s[0].upper() + s[1:] for s in segments)


def method_name(segment):
    return segment + "_" if segment in CPP_KEYWORDS else segment


def emit_source(entries, args):
    lines = [
        "// Generated by tools/l10n_gen from " + os.path.basename(args.input) + "; edit that file.",
        f'#include "{args.header_include}"',
        "",
        f"namespace {args.namespace} {{",
        "",
        "namespace {",
        "",
        "using ostrel::l10n::TemplatePiece;",
        "using ostrel::l10n::TextEntry;",
        "using ostrel::l10n::TextKind;",
        "using ostrel::l10n::TextTemplate;",
        "",
    ]
    for i, e in enumerate(entries):
        if e.params:
            names = ", ".join(f"QStringView({cxx_string(p)})" for p in e.params)
            lines.append(f"constexpr QStringView kParams{i}[] = {{{names}}};")
        forms = []
        for j, form in enumerate(e.forms):
            if form is None:
                forms.append("{QStringView(), nullptr, 0}")
                continue
            pieces = pieces_of(form, e.params) if e.params else []
            if pieces:
                body = ", ".join(f"{{{b}, {n}, {p}}}" for b, n, p in pieces)
                lines.append(f"constexpr TemplatePiece kPieces{i}_{j}[] = {{{body}}};")
                forms.append(f"{{QStringView({cxx_string(form)}), kPieces{i}_{j}, {len(pieces)}}}")
            else:
                forms.append(f"{{QStringView({cxx_string(form)}), nullptr, 0}}")
        lines.append(f"const TextTemplate kForms{i}[] = {{{', '.join(forms)}}};")
    lines.append("")
    lines.append("const TextEntry kEntries[] = {")
    for i, e in enumerate(entries):
        params = f"kParams{i}" if e.params else "nullptr"
        lines.append(
            f"    {{QStringView({cxx_string(e.key)}), TextKind::{e.kind}, {'true' if e.accessor else 'false'}, "
            f"{len(e.params)}, {params}, {len(e.forms)}, kForms{i}}},"
        )
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        f"const ostrel::l10n::TextCatalogue &{args.catalogue}()",
        "{",
        "    static const ostrel::l10n::TextCatalogue catalogue(kEntries, std::size(kEntries));",
        "    return catalogue;",
        "}",
        "",
        f"}}  // namespace {args.namespace}",
        "",
    ]
    return "\n".join(lines)


def cxx_argument(p):
    """The accessor's C++ parameter and the expression of its text form."""
    if p.fixed is not None:
        value = p.fixed if isinstance(p.fixed, str) else json.dumps(p.fixed)
        return None, f"QString::fromUtf16({cxx_string(value)})"
    if p.kind == "text":
        return f"const QString &{p.name}", p.name
    if p.kind == "int":
        return f"qint64 {p.name}", f"QString::number({p.name})"
    if p.kind == "num":
        return f"double {p.name}", f"ostrel::l10n::textForm({p.name})"
    return f"const QVariant &{p.name}", f"ostrel::l10n::textForm({p.name})"


def accessor_of(index, e):
    name = method_name(e.segments[-1])
    if e.kind == "Plain":
        return f"QString {name}() const {{ return root_->plain({index}); }}"
    if e.kind == "List":
        return f"QStringList {name}() const {{ return root_->list({index}); }}"
    by_name = {p.name: p for p in e.declared}
    signature = [cxx_argument(p)[0] for p in e.declared if cxx_argument(p)[0]]
    values = ", ".join(cxx_argument(by_name[n])[1] for n in e.params)
    if e.kind == "Plural":
        count = by_name["n"]
        count_expr = "double(n)" if count.fixed is None else json.dumps(count.fixed)
        return (f"QString {name}({', '.join(signature)}) const "
                f"{{ return root_->plural({index}, {count_expr}, {{{values}}}); }}")
    return f"QString {name}({', '.join(signature)}) const {{ return root_->format({index}, {{{values}}}); }}"


def emit_header(entries, args):
    # Group tree in order of first appearance; only groups that hold accessors get a class.
    children = {(): []}
    for index, e in enumerate(entries):
        if not e.accessor:
            continue
        for depth in range(1, len(e.segments)):
            path = tuple(e.segments[:depth])
            if path not in children:
                children[path] = []
                children[path[:-1]].append(("group", path))
        children[tuple(e.segments[:-1])].append(("text", index))

    def emit_class(path, out):
        for kind, item in children[path]:
            if kind == "group":
                emit_class(item, out)
        if not path:
            return
        name = class_name(path)
        out.append(f"class {name} {{")
        out.append("public:")
        out.append(f"    explicit {name}(std::shared_ptr<const ostrel::l10n::TextTree> root) : root_(std::move(root)) {{}}")
        for kind, item in children[path]:
            if kind == "group":
                out.append(f"    {class_name(item)} {method_name(item[-1])}() const {{ return {class_name(item)}(root_); }}")
            else:
                out.append("    " + accessor_of(item, entries[item]))
        out.append("")
        out.append("private:")
        out.append("    std::shared_ptr<const ostrel::l10n::TextTree> root_;  // keeps the tree it reads")
        out.append("};")
        out.append("")

    lines = [
        "// Generated by tools/l10n_gen from " + os.path.basename(args.input) + "; edit that file.",
        "#pragma once",
        "",
        '#include "l10n/text_tree.h"',
        "",
        "#include <memory>",
        "",
        f"namespace {args.namespace} {{",
        "",
        f"const ostrel::l10n::TextCatalogue &{args.catalogue}();",
        "",
        "namespace texts {",
        "",
    ]
    classes = []
    emit_class((), classes)
    lines += classes
    lines += [
        "}  // namespace texts",
        "",
        "// A locale's text tree: one accessor per namespace, each text asking the tree's",
        "// override store first.",
        f"class {args.cls} final : public ostrel::l10n::TextTree {{",
        "public:",
        f"    {args.cls}(Key key, ostrel::l10n::AppLocale locale, std::shared_ptr<const ostrel::l10n::OverrideStore> store)",
        f"        : TextTree(key, {args.catalogue}(), locale, std::move(store)) {{}}",
        "",
        f"    static std::shared_ptr<{args.cls}> create(ostrel::l10n::AppLocale locale = ostrel::l10n::AppLocale::en,",
        "                                              std::shared_ptr<const ostrel::l10n::OverrideStore> store = {})",
        "    {",
        f"        return std::make_shared<{args.cls}>(Key{{}}, locale, std::move(store));",
        "    }",
        "",
    ]
    namespaces = [item for kind, item in children[()] if kind == "group"]
    for item in namespaces:
        lines.append(f"    texts::{class_name(item)} {method_name(item[-1])}() const {{ return texts::{class_name(item)}(shared_from_this()); }}")
    handle = args.cls + "Handle"
    lines += [
        "};",
        "",
        "// A tree held for as long as the handle lives, with the tree's own accessors: code that",
        "// keeps it (or a namespace or group taken from it) across a co_await goes on reading the",
        "// texts it started with, even after newer texts replaced the tree.",
        f"class {handle} {{",
        "public:",
        f"    explicit {handle}(std::shared_ptr<const {args.cls}> tree) : tree_(std::move(tree)) {{}}",
        "",
        f"    const {args.cls} &operator*() const {{ return *tree_; }}",
        f"    const {args.cls} *operator->() const {{ return tree_.get(); }}",
        f"    operator const {args.cls} &() const {{ return *tree_; }}",
        f"    const std::shared_ptr<const {args.cls}> &shared() const {{ return tree_; }}",
        "",
        "    ostrel::l10n::AppLocale locale() const { return tree_->locale(); }",
        "    ostrel::l10n::LookupResult lookup(QStringView keyPath) const { return tree_->lookup(keyPath); }",
        "    ostrel::l10n::LookupResult operator[](QStringView keyPath) const { return tree_->lookup(keyPath); }",
        "    ostrel::l10n::LookupResult operator[](const QString &keyPath) const { return tree_->lookup(keyPath); }",
        "    std::optional<QString> text(QStringView keyPath, const QVariantMap &arguments = {}) const",
        "    {",
        "        return tree_->text(keyPath, arguments);",
        "    }",
    ]
    for item in namespaces:
        lines.append(f"    texts::{class_name(item)} {method_name(item[-1])}() const {{ return tree_->{method_name(item[-1])}(); }}")
    lines += [
        "",
        "private:",
        f"    std::shared_ptr<const {args.cls}> tree_;",
        "};",
        "",
        f"}}  // namespace {args.namespace}",
        "",
    ]
    return "\n".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def read_entries(path, settings):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            entries.append(parse_line(line_no, line, settings))
    validate(entries)
    return entries


def emit_json(entries):
    root = {}
    for e in entries:
        node = root
        for segment in e.segments[:-1]:
            node = node.setdefault(segment, {})
        last = e.segments[-1]
        if e.kind == "List":
            node[last] = {str(i): text for i, text in enumerate(e.forms)}
        elif e.kind == "Plural":
            node[last] = {form: text for form, text in zip(PLURAL_FORMS, e.forms) if text is not None}
        else:
            node[last] = e.forms[0]
    return json.dumps(root, ensure_ascii=False, indent=1) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--class", dest="cls", required=True)
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--catalogue", required=True)
    parser.add_argument("--header-include")
    parser.add_argument("--setting", action="append", default=[])
    parser.add_argument("--json")
    args = parser.parse_args()
    if not args.header_include:
        args.header_include = os.path.basename(args.header)
    settings = {}
    for s in args.setting:
        name, sep, value = s.partition("=")
        if not sep:
            parser.error(f"--setting {s!r}: expected NAME=VALUE")
        settings[name] = value
    try:
        entries = read_entries(args.input, settings)
    except (DataError, ValueError) as e:
        print(f"{args.input}: {e}", file=sys.stderr)
        return 1
    write_if_changed(args.header, emit_header(entries, args))
    write_if_changed(args.source, emit_source(entries, args))
    if args.json:
        write_if_changed(args.json, emit_json(entries))
    return 0


if __name__ == "__main__":
    sys.exit(main())
