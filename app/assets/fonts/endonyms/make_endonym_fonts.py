#!/usr/bin/env python3
"""Cuts the glyphs of the language page's locale names (the endonyms in
app/src/features/settings/application/locale_controller.cpp) out of Noto Sans, for the scripts
our own faces lack. Needs Debian's fonts-noto-core, fonts-noto-cjk and python3-fonttools; run
with /usr/bin/python3. The cut files are committed; run this only after the names change."""

import os
import re
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
table = os.path.join(here, "../../../src/features/settings/application/locale_controller.cpp")
NOTO = "/usr/share/fonts/truetype/noto/"
SOURCES = {
    "Arabic": (NOTO + "NotoSansArabic-Regular.ttf", "ttf", lambda o: 0x600 <= o <= 0x6FF),
    "Devanagari": (NOTO + "NotoSansDevanagari-Regular.ttf", "ttf", lambda o: 0x900 <= o <= 0x97F),
    "Tamil": (NOTO + "NotoSansTamil-Regular.ttf", "ttf", lambda o: 0xB80 <= o <= 0xBFF),
    "Thai": (NOTO + "NotoSansThai-Regular.ttf", "ttf", lambda o: 0xE00 <= o <= 0xE7F),
    # Simplified Chinese face of the collection (number 2); it also holds Hangul.
    "CJK": ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "otf",
            lambda o: 0xAC00 <= o <= 0xD7AF or 0x4E00 <= o <= 0x9FFF),
    "Latin": (NOTO + "NotoSans-Regular.ttf", "ttf", lambda o: 0x80 <= o < 0x600 or 0x1E00 <= o <= 0x1EFF),
}

names = re.findall(r'\{AppLocale::\w+, "([^"]+)"', open(table, encoding="utf-8").read())
for script, (path, kind, wanted) in SOURCES.items():
    text = "".join(sorted({c for name in names for c in name if wanted(ord(c))})) + " ()"
    args = ["python3", "-m", "fontTools.subset", path, "--text=" + text, "--layout-features=*", "--no-hinting",
            "--output-file=" + os.path.join(here, "OstrelEndonyms-%s.%s" % (script, kind))]
    if path.endswith(".ttc"):
        args.append("--font-number=2")
    subprocess.run(args, check=True)
