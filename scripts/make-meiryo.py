"""Makes the test prefix's stand-in for the Windows family "Meiryo".

The program's default font is Meiryo; without that family DirectWrite under
Wine draws no Latin text at all. A copy of IPA P Gothic renamed to Meiryo lets
the tests see the configured font drawn. Usage: make-meiryo.py SOURCE DEST.
Run with Debian's /usr/bin/python3, which has python3-fonttools.
"""
import sys

from fontTools.ttLib import TTFont

FAMILY = "Meiryo"

font = TTFont(sys.argv[1])
for record in font["name"].names:
    if record.nameID in (1, 4, 6, 16):
        record.string = FAMILY
font.save(sys.argv[2])
