#!/usr/bin/env python3
"""Writes the benchmark corpus: a tree of HTML pages, half of which hrefmend
changes and half of which it leaves alone.

    gen_corpus.py OUT_DIR [--files N] [--seed S]

OUT_DIR/fix/dNN/...   pages whose links still carry folders ("../dir/page.html",
                      "img/x.gif"): hrefmend rewrites each of them.
OUT_DIR/same/dNN/...  pages whose links are bare names already: hrefmend writes
                      none of them. Every other one has CR LF line ends, as a
                      page converted earlier would.

Text is Shift_JIS (code page 932) mixed with ASCII, lines mostly 40-120 bytes.
With --targets, every folder also holds an empty file for each bare name the
links can come to, as a flattened site has the files its pages name: a link
check then finds next to nothing, where without it every link is missing.
There are fewer page names then (20 per word), so that the folders stay small,
and each name stands for one file (one folder per name), as on a real site.

The output depends on the seed and --targets only. A few pages are several MB, so that the
peak memory of a run is measured against a file much bigger than the program.
"""

import argparse
import os
import random

SEED = 20240607

WORDS = (
    "the page product news support download company profile contact update "
    "service information list index archive release notes manual guide price "
    "order member login search site map copyright all rights reserved new old "
    "version table image photo gallery event schedule report data file link "
    "back next previous top home about help faq question answer mail form"
).split()

JAPANESE = [
    "このページは更新されました。",
    "会社概要",
    "お問い合わせはこちらへ",
    "製品情報",
    "ソフトウェアのダウンロード",
    "表示されない場合は再読み込みしてください。",
    "新着情報",
    "能力開発センター",
    "サポート窓口",
    "よくある質問",
    "価格表（税込）",
    "営業時間：午前９時～午後５時",
    "個人情報の取り扱いについて",
    "トップページへ戻る",
    "予定表",
    "機能一覧",
]
JAPANESE_BYTES = [s.encode("cp932") for s in JAPANESE]

DIRS = ["products", "news", "support", "company", "archive", "2001", "docs", "faq", "shop", "event"]
DIRS_JP = ["製品".encode("cp932"), "情報".encode("cp932")]
IMAGES = ["logo", "bg", "line", "arrow", "new", "photo", "banner", "icon", "spacer", "title"]
IMAGE_EXT = [".gif", ".gif", ".jpg", ".png"]


class Lines:
    """Builds the lines of pages; `fix` picks links with folders or bare ones."""

    def __init__(self, rng, names=1000):
        self.names = names  # page names per word: 000 up to names - 1
        self.rng = rng

    def words(self, low, high):
        rng = self.rng
        target = rng.randint(low, high)
        out = []
        size = 0
        while size < target:
            w = rng.choice(WORDS)
            out.append(w)
            size += len(w) + 1
        return " ".join(out).encode("ascii")

    def japanese(self, low, high):
        rng = self.rng
        target = rng.randint(low, high)
        out = []
        size = 0
        while size < target:
            s = rng.choice(JAPANESE_BYTES) if rng.random() < 0.7 else self.words(5, 20)
            out.append(s)
            size += len(s)
        return b"".join(out)

    def page_url(self, fix):
        rng = self.rng
        name = b"%s%03d.html" % (rng.choice(WORDS).encode(), rng.randint(0, self.names - 1))
        if not fix:
            return name
        if self.names < 1000:
            # A site whose files are there: each name is one file, in one folder.
            return b"../" + DIRS[sum(name) % len(DIRS)].encode() + b"/" + name
        r = rng.random()
        if r < 0.45:
            return b"../" + rng.choice(DIRS).encode() + b"/" + name
        if r < 0.75:
            return rng.choice(DIRS).encode() + b"/" + name
        if r < 0.85:
            return b"http://www.example.co.jp/" + rng.choice(DIRS).encode() + b"/" + name
        if r < 0.92:
            return b"../../" + rng.choice(DIRS_JP) + b"/" + name
        return b"/" + rng.choice(DIRS).encode() + b"/" + rng.choice(DIRS).encode() + b"/" + name

    def image_url(self, fix):
        rng = self.rng
        name = rng.choice(IMAGES).encode() + b"%02d" % rng.randint(0, 40) + rng.choice(IMAGE_EXT).encode()
        if not fix:
            return name
        if self.names < 1000:
            return b"img/" + name
        return rng.choice([b"img/", b"../img/", b"../../images/", b"/common/img/"]) + name

    def line(self, fix):
        """One body line, 40-120 bytes mostly."""
        rng = self.rng
        r = rng.random()
        if r < 0.30:
            return self.words(40, 110)
        if r < 0.45:
            return self.japanese(40, 110)
        if r < 0.60:
            kw = rng.choice([b"href", b"href", b"href", b"HREF", b"Href"])
            return b'<a %s="%s">%s</a>' % (kw, self.page_url(fix), self.japanese(8, 40))
        if r < 0.68:
            kw = rng.choice([b"img src", b"img src", b"IMG SRC"])
            return b'<%s="%s" width="%d" height="%d" alt="%s">' % (
                kw, self.image_url(fix), rng.randint(10, 600), rng.randint(10, 400), self.words(3, 20))
        if r < 0.72:
            kw = rng.choice([b"background", b"BACKGROUND"])
            tag = rng.choice([b"td", b"table", b"body"])
            return b'<%s %s="%s" bgcolor="#ffffff">' % (tag, kw, self.image_url(fix))
        if r < 0.78:
            # A link around an image: two keywords on one line.
            return b'<a href="%s"><img src="%s" border="0" alt="%s"></a>' % (
                self.page_url(fix), self.image_url(fix), self.words(3, 15))
        if r < 0.82:
            return b'<li><a href="%s">%s</a></li>' % (self.page_url(fix), self.words(8, 30))
        if r < 0.84 and fix:
            # Only the first link of a line is looked at: the second one keeps its folders.
            return b'<a href="%s">%s</a> | <a href="%s">%s</a>' % (
                self.page_url(self.names < 1000), self.words(3, 12), self.page_url(True), self.words(3, 12))
        if r < 0.86 and fix:
            # IMG SRC= needs src right after img: this tag is left as it is.
            return b'<img border="0" src="%s" alt="%s">' % (self.image_url(True), self.words(3, 12))
        if r < 0.92:
            return rng.choice([b"<p>", b"</p>", b"<br>", b"<tr>", b"</tr>", b"</td>", b"<hr>", b""]) + self.words(20, 80)
        return b'<td align="center" width="%d%%"><font size="2">%s</font></td>' % (
            rng.randint(10, 90), self.japanese(10, 50))

    def head(self, fix, title):
        return [
            b'<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">',
            b"<html>",
            b"<head>",
            b'<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">',
            b"<title>" + title + b"</title>",
            b'<link rel="stylesheet" href="%s" type="text/css">' % (b"../css/site.css" if fix else b"site.css"),
            b'<script type="text/javascript" src="../js/menu.js"></script>',
            b"</head>",
            b'<body background="%s" bgcolor="#ffffff" text="#000000">' % self.image_url(fix),
        ]

    FOOT = [b"<hr>", b"<address>Copyright (C) 2001 Example Co., Ltd.</address>", b"</body>", b"</html>", b""]


def build_pool(lines, fix, count):
    return [lines.line(fix) for _ in range(count)]


def write_page(path, lines, rng, pool, fix, size, crlf):
    body_lines = []
    total = 0
    # Lines average about 75 bytes: pick enough of them in one call, then trim.
    while total < size:
        chunk = rng.choices(pool, k=max(16, (size - total) // 70))
        for line in chunk:
            body_lines.append(line)
            total += len(line) + 1
            if total >= size:
                break
    text = lines.head(fix, lines.japanese(10, 30)) + body_lines + Lines.FOOT
    sep = b"\r\n" if crlf else b"\n"
    with open(path, "wb") as f:
        f.write(sep.join(text))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--files", type=int, default=2000, help="number of pages (even)")
    parser.add_argument("--seed", type=int, default=SEED)
    parser.add_argument("--targets", action="store_true", help="create the files the links name")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    lines = Lines(rng, 20 if args.targets else 1000)
    pools = {True: build_pool(lines, True, 30000), False: build_pool(lines, False, 30000)}

    half = args.files // 2
    # A few big pages in each half; the rest about 100 KB (50-150 KB).
    big = {0: 12 << 20, 1: 6 << 20, 2: 3 << 20}
    exts = [".html"] * 6 + [".htm", ".shtml"]
    for kind, fix in (("fix", True), ("same", False)):
        for i in range(half):
            folder = os.path.join(args.out, kind, "d%02d" % (i % 20))
            os.makedirs(folder, exist_ok=True)
            size = big.get(i, rng.randint(50_000, 150_000))
            name = "page%04d%s" % (i, exts[i % len(exts)])
            crlf = (not fix) and i % 2 == 1
            write_page(os.path.join(folder, name), lines, rng, pools[fix], fix, size, crlf)
    if args.targets:
        targets = ["site.css", "menu.js"]
        targets += ["%s%03d.html" % (w, n) for w in WORDS for n in range(lines.names)]
        targets += ["%s%02d%s" % (i, n, e) for i in IMAGES for n in range(41) for e in set(IMAGE_EXT)]
        for kind in ("fix", "same"):
            for d in range(min(20, half)):
                for target in targets:
                    open(os.path.join(args.out, kind, "d%02d" % d, target), "wb").close()


if __name__ == "__main__":
    main()
