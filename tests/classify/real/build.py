#!/usr/bin/env python3
"""Builds values.tsv, the classifier's evaluation on real text, from material
installed on a Debian machine that no one on this project wrote:

  kraj      names of Slovenian, Croatian, Bosnian and Serbian regions and
            municipalities (iso-codes, iso_3166-2.json; LGPL-2.1+)
  naziv     country names in Slovenian, in capitals as old systems kept them
            (iso-codes, sl/iso_3166-1.mo; LGPL-2.1+)
  opis      Slovenian interface texts (sl/xkeyboard-config.mo, MIT;
            sl/iso_639-3.mo, LGPL-2.1+; sl/glib20.mo, LGPL-2.1+)
  opis_hr   Croatian interface texts (hr/ catalogues of the same packages)
  eposta    e-mail addresses from /usr/share/doc/*/copyright
  splet     URLs holding one of the ten signs from the copyright files,
            READMEs, NEWS and HTML pages in /usr/share/doc
  pot       Windows paths from CMake's modules and manual (BSD-3-Clause),
            HTML pages and READMEs in /usr/share/doc, and Python's library
            (PSF licence)
  koda      lines of C and C++ headers and of CMake's NSIS installer
            template that hold one of the ten signs (zlib.h, zlib licence;
            CLI11, BSD-3-Clause; nlohmann/json, MIT; GoogleTest, BSD-3-Clause;
            NSIS.template.in, BSD-3-Clause)
  html      lines of libffi's HTML manual (MIT) and JSON objects of CMake's
            MSBuild flag tables (BSD-3-Clause); a line of the manual's C
            examples without a tag or an entity is labelled code (other)
  zapiski   a Slovenian text of the catalogues above beside an e-mail
            address or URL of the copyright files

Added later (appended with --columns, so that the rows above stay as chosen):

  repozitorij  addresses of repositories and other URI schemes (git://,
               git+ssh://, ssh://, svn://, cvs://, ...) holding one of the
               signs, from /usr/share/doc and Python's library
  naslov       Croatian and Slovenian interface texts in capitals whose
               YUSCII form holds "[" and later "]" with a blank between
               (catalogues of gtk, coreutils, systemd and others; GPL/LGPL)
  oznaka       short labels of the Bosnian libexif catalogue (LGPL-2.1+) and
               the Slovenian gtk30 catalogue (LGPL-2.1+), mnemonics ("_") and
               digits glued to words kept as found
  latex        lines of fp-utils' LaTeX styles fpc.sty and fakehtml.sty
               (GPL/LGPL) that hold a backslash command with a braced or
               bracketed argument
  perl         lines of Perl's own library (/usr/share/perl/5.*; Artistic/GPL)
               with "@" before an identifier
  tabela       rows of Markdown tables ("| a | b |") in Node.js's and Google
               Benchmark's documentation (MIT, Apache-2.0)
  povezave     Markdown lines with a link [text](target) from the same

Text (kraj, naziv, opis, opis_hr and the text of zapiski) is written in
YUSCII; everything else is kept as found. Each line of values.tsv is
  column TAB label TAB value TAB expected TAB source
with the value as stored (UTF-8 here, Windows-1250 in the test), its class as
a person would call it, the value a correct run leaves (converted text,
untouched addresses, paths, code and markup) and where it came from. Only
values that hold a source character are kept. The selection is fixed (sorted
input, every n-th item, a seeded shuffle), so that running this again on the
same packages gives the same file.

  tests/classify/real/build.py > tests/classify/real/values.tsv
Needs: iso-codes, gettext (msgunfmt), xkeyboard-config, libglib2.0-data,
zlib1g-dev, libcli11-dev, nlohmann-json3-dev, libgtest-dev, cmake-data,
libffi8 (its HTML manual), and the copyright files of whatever is installed;
for the later columns also libgtk-3-common, libexif12, coreutils, systemd,
fp-utils, perl-modules, nodejs (its documentation) and libbenchmark-dev.

  tests/classify/real/build.py --columns repozitorij,naslov,... >> values.tsv
prints only the named columns, without the heading.
"""

import glob
import gzip
import json
import os
import random
import re
import subprocess
import sys

SIGNS = set('^@[]\\~`{}|')
TO_YUSCII = str.maketrans('ČŽŠĆĐčžšćđ', '^@[]\\~`{}|')
PER_COLUMN = 150


def cp1250(text):
    try:
        text.encode('cp1250')
        return True
    except UnicodeEncodeError:
        return False


def every(items, count):
    """Every n-th of the sorted items with distinct values (an item is a
    value and where it came from): count of them, spread evenly."""
    first = {}
    for value, source in sorted(set(items)):
        first.setdefault(value, source)
    items = sorted(first.items())
    if len(items) <= count:
        return items
    step = len(items) / count
    return [items[int(i * step)] for i in range(count)]


def catalogue(path):
    """The translated strings of a .mo file."""
    out = subprocess.run(['msgunfmt', path], capture_output=True, text=True, check=True).stdout
    texts = []
    for block in out.split('\n\n'):
        m = re.search(r'^msgstr((?:\s*".*")+)', block, re.M)
        if m and 'msgid_plural' not in block:
            text = ''.join(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1)))
            texts.append(text.encode().decode('unicode_escape').encode('latin-1').decode('utf-8'))
    return texts


def plain_text(text):
    """A text a business database could hold: one line, no markup, no
    format directives, and letters YUSCII can write."""
    return (10 <= len(text) <= 160 and '\n' not in text and not SIGNS & set(text)
            and not re.search(r'[<>&%$_\t]|http|\.\.\.$', text) and cp1250(text)
            and re.search('[ČŽŠĆĐčžšćđ]', text))


def texts(language):
    pool = []
    for name in ('xkeyboard-config', 'iso_639-3', 'glib20'):
        path = f'/usr/share/locale/{language}/LC_MESSAGES/{name}.mo'
        pool += [(t, f'{language}/{name}.mo') for t in catalogue(path) if plain_text(t)]
    return pool


# Values left out after the selection, so that every other row stays as it
# was chosen: the address of invoke-rc.d's policy document (a URL and a note
# that holds it).
LEFT_OUT = ('invokerc.d-policyrc.d-',)


# With --columns: the only columns printed.
ONLY = None


def row(column, label, value, expected, source):
    if ONLY is not None and column not in ONLY:
        return
    value, expected = value.strip(), expected.strip()
    for field in (value, expected, source):
        assert '\t' not in field and '\n' not in field, field
    if any(part in value for part in LEFT_OUT):
        return
    print('\t'.join((column, label, value, expected, source)))


def yuscii_column(column, pool, count):
    for text, source in every(pool, count):
        row(column, 'yuscii', text.translate(TO_YUSCII), text, source)


def doc_files():
    """The copyright files, READMEs, NEWS and HTML pages of /usr/share/doc."""
    paths = set()
    for pattern in ('*/copyright', '*/README*', '*/NEWS*', '**/*.html'):
        paths.update(p for p in glob.glob('/usr/share/doc/' + pattern, recursive=True) if os.path.isfile(p))
    for path in sorted(paths):
        with (gzip.open if path.endswith('.gz') else open)(path, 'rb') as f:
            yield path, f.read().decode('utf-8', errors='replace')


def windows_paths(path):
    """Windows paths (C:\\..., \\\\server\\...) in a text file, written
    with single backslashes."""
    with open(path, errors='replace') as f:
        text = f.read()
    for m in re.findall(r'(?:[A-Z]:|\\\\\\\\[a-z]+)\\\\?[A-Za-z0-9_. ()$-]+\\[^"\s;`<>,)\']*', text):
        p = m.replace('\\\\', '\\')
        if cp1250(p) and len(p) > 4 and not re.search(r'[&}]|\\ ', p):
            yield p


def text_files(patterns):
    """Lines of the files matching the patterns (gzip read too), with their paths."""
    for pattern in patterns:
        for path in sorted(glob.glob(pattern, recursive=True)):
            if not os.path.isfile(path):
                continue
            with (gzip.open if path.endswith('.gz') else open)(path, 'rb') as f:
                for line in f.read().decode('utf-8', errors='replace').splitlines():
                    yield line, path


def second_step():
    """The classes of the scan's second step on real text."""
    # Repositories and other URI schemes (RFC 3986: scheme ":" "//"), other
    # than those of the splet column; placeholders of templates left out.
    uris = []
    # JSON escapes its line breaks ("\\n") into addresses.
    for line, path in text_files(['/usr/share/doc/**/*', '/usr/lib/python3/**/*.py', '/usr/share/perl/5.*/**/*.pm']):
        if path.endswith(('.json', '.json.gz')):
            continue
        for u in re.findall(r'(?<![\w+.-])[A-Za-z][A-Za-z0-9+.-]+://[^\s<>"\'()`]+', line):
            u = u.rstrip('.,;:\'')
            if (SIGNS & set(u) and cp1250(u) and not re.match(r'(?i)(https?|ftps?|file)://', u)
                    and not re.search(r'[{\\]', u) and len(u) > 10):
                uris.append((u, path))
    for u, source in every(uris, 40):
        row('repozitorij', 'url', u, u, source)

    # Texts in capitals whose YUSCII holds "[" ... blank ... "]".
    capitals = []
    used = ('xkeyboard-config', 'iso_639-3', 'glib20')
    for language in ('hr', 'sl', 'bs'):
        for path in sorted(glob.glob(f'/usr/share/locale/{language}/LC_MESSAGES/*.mo')):
            if os.path.basename(path)[:-3] in used:
                continue
            try:
                texts_of = catalogue(path)
            except UnicodeDecodeError:  # a catalogue in another encoding
                continue
            for t in texts_of:
                y = t.upper().translate(TO_YUSCII)
                if plain_text(t) and re.search(r'\[[^\]]* [^\[]*\]', y):
                    capitals.append((t.upper(), f'{language}/{os.path.basename(path)}'))
    yuscii_column('naslov', capitals, 60)

    # Short labels as found: mnemonics and digits glued to words.
    labels = []
    for path in ('/usr/share/locale/bs/LC_MESSAGES/libexif-12.mo', '/usr/share/locale/sl/LC_MESSAGES/gtk30.mo'):
        for t in catalogue(path):
            if (3 <= len(t) <= 30 and '\n' not in t and not SIGNS & set(t) and cp1250(t)
                    and re.search('[ČŽŠĆĐčžšćđ]', t) and not re.search(r'%[-0-9.]*[a-z]|[<>&$\t]', t)):
                labels.append((t, path.split('/')[4] + '/' + os.path.basename(path)))
    # Every label with a word glued to "_", a digit or "+", and others.
    glued = re.compile(r'\w*[ČŽŠĆĐčžšćđ]\w*[_0-9+]|[_0-9+]\w*[ČŽŠĆĐčžšćđ]')
    with_code = [item for item in labels if glued.search(item[0])]
    yuscii_column('oznaka', every(with_code, 40) + every([i for i in labels if i not in with_code], 80), 120)

    # Code: LaTeX commands with arguments, Perl's sigils.
    latex = [(line.strip(), path) for line, path in text_files(['/usr/share/texmf/tex/latex/fpc-*/*.sty'])
             if 8 <= len(line.strip()) <= 160 and re.search(r'\\[A-Za-z]+[{\[]', line) and '\t' not in line
             and cp1250(line)]
    for line, source in every(latex, 100):
        row('latex', 'markup', line, line, source)
    perl = [(line.strip(), path) for line, path in text_files(['/usr/share/perl/5.*/**/*.pm'])
            if 8 <= len(line.strip()) <= 160 and re.search(r'@[A-Za-z_{$]', line) and not line.lstrip().startswith('#')
            and not re.search(r'[\w.-]@[\w-]+\.', line) and '\t' not in line and cp1250(line)]
    for line, source in every(perl, 100):
        row('perl', 'other', line, line, source)

    # Markdown: table rows and links.
    docs = ['/usr/share/doc/nodejs/**/*.md', '/usr/share/doc/libbenchmark-dev/**/*.md']
    tables, links = [], []
    for line, path in text_files(docs):
        line = line.strip()
        if not (8 <= len(line) <= 200 and '\t' not in line and cp1250(line)):
            continue
        if re.match(r'\|.*\|$', line) and not re.match(r'^[|: -]+$', line):
            tables.append((line, path))
        elif re.search(r'\[[^\]]+\]\([^)\s]+\)', line):
            links.append((line, path))
    for line, source in every(tables, 80):
        row('tabela', 'markup', line, line, source)
    for line, source in every(links, 80):
        row('povezave', 'markup', line, line, source)


def main():
    global ONLY
    if len(sys.argv) == 3 and sys.argv[1] == '--columns':
        ONLY = set(sys.argv[2].split(','))
        random.seed(2026)
        second_step()
        return
    print('# Built by tests/classify/real/build.py from installed packages; see there for the sources and their licences.')
    print('# column, label, value as stored (YUSCII where it is text), the value a correct run leaves, source')
    random.seed(2026)
    regions = json.load(open('/usr/share/iso-codes/json/iso_3166-2.json'))['3166-2']
    names = [(r['name'], 'iso-codes iso_3166-2.json') for r in regions
             if r['code'][:3] in ('SI-', 'HR-', 'BA-', 'RS-', 'ME-') and cp1250(r['name'])
             and re.search('[ČŽŠĆĐčžšćđ]', r['name'])]
    yuscii_column('kraj', names, PER_COLUMN)

    countries = [(t.upper(), 'sl/iso_3166-1.mo') for t in catalogue('/usr/share/locale/sl/LC_MESSAGES/iso_3166-1.mo')
                 if plain_text(t) or (cp1250(t) and re.search('[ČŽŠĆĐčžšćđ]', t) and not SIGNS & set(t))]
    yuscii_column('naziv', countries, PER_COLUMN)

    slovenian = texts('sl')
    random.shuffle(slovenian)
    yuscii_column('opis', slovenian[PER_COLUMN:], PER_COLUMN)
    yuscii_column('opis_hr', texts('hr'), PER_COLUMN)

    emails, urls = [], []
    for path, text in doc_files():
        if path.endswith('/copyright'):
            emails += [(e, path) for e in re.findall(r'[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}', text)]
        for u in re.findall(r'(?:https?|ftp)://[^\s<>"()]+', text):
            u = u.rstrip('.,;:)\'')
            while u.endswith(']') and '[' not in u:
                u = u[:-1]
            if SIGNS & set(u) and cp1250(u):
                urls.append((u, path))
    for e, source in every(emails, PER_COLUMN):
        row('eposta', 'email', e, e, source)
    for u, source in every(urls, PER_COLUMN):
        row('splet', 'url', u, u, source)

    paths = []
    sources = ['/usr/share/cmake-*/Modules/**/*.cmake', '/usr/share/cmake-*/Help/**/*.rst', '/usr/share/doc/**/*.html',
               '/usr/share/doc/**/README*', '/usr/lib/python3*/**/*.py']
    for pattern in sources:
        for path in sorted(glob.glob(pattern, recursive=True)):
            if os.path.isfile(path) and not path.endswith('.gz'):
                paths += [(p, path) for p in windows_paths(path)]
    for p, source in every(paths, PER_COLUMN):
        row('pot', 'path', p, p, source)

    code = []
    headers = (['/usr/include/zlib.h'] + sorted(glob.glob('/usr/include/CLI/*.hpp'))
               + sorted(glob.glob('/usr/include/nlohmann/**/*.hpp', recursive=True))
               + sorted(glob.glob('/usr/include/gtest/*.h'))
               + sorted(glob.glob('/usr/share/cmake-*/Modules/Internal/CPack/NSIS.template.in')))
    for path in headers:
        for line in open(path, errors='replace'):
            line = line.strip()
            if 8 <= len(line) <= 160 and SIGNS & set(line) and cp1250(line):
                code.append((line, path))
    for line, source in every(code, PER_COLUMN):
        row('koda', 'other', line, line, source)

    markup = []
    for path in sorted(glob.glob('/usr/share/doc/libffi8/html/*.html')):
        for line in open(path, errors='replace'):
            line = line.strip()
            if 8 <= len(line) <= 200 and SIGNS & set(line) and cp1250(line):
                markup.append((line, path))
    for path in sorted(glob.glob('/usr/share/cmake-*/Templates/MSBuild/FlagTables/*.json')):
        for entry in json.load(open(path))[:20]:
            text = json.dumps(entry, ensure_ascii=False)
            if len(text) <= 200 and cp1250(text):
                markup.append((text, path))
    for line, source in every(markup, PER_COLUMN):
        # The manual's examples of C are code; tags, entities, CSS and JSON markup.
        label = 'markup' if re.search(r'<[a-zA-Z/!]|&[a-z]+;|^\{"|\{[a-z-]+:', line) else 'other'
        row('html', label, line, line, source)

    notes = slovenian[:PER_COLUMN]
    # Addresses other than those of the eposta column where there are
    # enough; every URL (there are few).
    addresses = every(emails, 2 * PER_COLUMN)[PER_COLUMN // 2:PER_COLUMN] + every(urls, PER_COLUMN)
    random.shuffle(addresses)
    for (text, source), (address, where) in zip(notes, addresses):
        text = text.rstrip('.')
        shape = random.choice(('{text}, glej {a}', '{text} ({a})', '{a}: {text}'))
        row('zapiski', 'mixed', shape.format(text=text.translate(TO_YUSCII), a=address), shape.format(text=text, a=address),
            f'{source} and {where}')
    second_step()


if __name__ == '__main__':
    sys.exit(main())
