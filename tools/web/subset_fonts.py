#!/usr/bin/python3
# Cuts the game's fonts down to the characters it can show, for the phone page (every first visit
# downloads them): printable ASCII, which covers every number and name the game composes while it
# runs, plus every other character written in the game's sources (accented Portuguese letters,
# symbols). Hinting stays, so small text is as crisp as on a desktop.
#
#   subset_fonts.py OUT_DIR SOURCE_DIR FONT.ttf...     writes OUT_DIR/<name of each FONT>
#
# Runs with Debian's python3 and python3-fonttools.
import pathlib
import sys

from fontTools import subset


def characters(source_dir):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in sorted(pathlib.Path(source_dir).rglob("*")):
        if path.suffix in (".cpp", ".h") and path.is_file():
            chars.update(c for c in path.read_text(encoding="utf-8", errors="replace")
                         if ord(c) > 0x7F and c.isprintable() and c != "\ufffd")
    return chars


def main(argv):
    if len(argv) < 4:
        print("usage: subset_fonts.py OUT_DIR SOURCE_DIR FONT.ttf...", file=sys.stderr)
        return 2
    out_dir = pathlib.Path(argv[1])
    out_dir.mkdir(parents=True, exist_ok=True)
    chars = characters(argv[2])
    options = subset.Options()
    options.hinting = True
    options.layout_features = ["kern"]
    for font_path in argv[3:]:
        font = subset.load_font(font_path, options)
        cutter = subset.Subsetter(options)
        cutter.populate(unicodes=[ord(c) for c in chars])
        cutter.subset(font)
        target = out_dir / pathlib.Path(font_path).name
        subset.save_font(font, str(target), options)
        print(f"subset_fonts: {target.name}: {len(chars)} characters, {target.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
