#!/usr/bin/env python3
"""Independent reader of ZLF label files: prints every field as JSON.

Usage: zlf_reader.py FILE
"""
import json
import struct
import sys


def cstr(raw):
    return raw.split(b"\0", 1)[0].decode("utf-8", errors="replace")


def logfont(buf, off):
    (height, width, esc, orient, weight, italic, underline, strike, charset, outp, clip,
     quality, pitch) = struct.unpack_from("<5i8B", buf, off)
    face = buf[off + 28:off + 92].decode("utf-16-le").split("\0", 1)[0]
    return {"height": height, "width": width, "escapement": esc, "orientation": orient,
            "weight": weight, "italic": italic, "underline": underline, "strikeOut": strike,
            "charSet": charset, "outPrecision": outp, "clipPrecision": clip,
            "quality": quality, "pitchAndFamily": pitch, "face": face}


def trailing_text(buf, start, n):
    if n <= 0:
        return ""
    raw = buf[start:start + n]
    assert len(raw) == n and raw[-1] == 0, "text must end with its NUL inside the record"
    return raw[:-1].decode("utf-8")


def zero(buf, off, n):
    assert buf[off:off + n] == bytes(n), "reserved bytes at %d must be zero" % off


def read_line(b, o):
    r = dict(zip(("printable", "x", "y", "endX", "endY", "rotation", "penWidth", "lineColor",
                  "dashStyle"), struct.unpack_from("<B3xiiiiiiIi", b, o)))
    zero(b, o + 36, 20)
    r["size"] = 56
    return r


def read_ellipse(b, o):
    r = dict(zip(("printable", "x", "y", "width", "height", "rotation", "penWidth",
                  "lineColor", "fillColor", "dashStyle"),
                 struct.unpack_from("<B3xiiiiiiIii", b, o)))
    zero(b, o + 40, 20)
    r["size"] = 60
    return r


def read_box(b, o):
    r = dict(zip(("printable", "x", "y", "width", "height", "penWidth", "cornerRadius",
                  "lineColor", "fillColor", "dashStyle", "rotation"),
                 struct.unpack_from("<B3xiiiiiiIiii", b, o)))
    zero(b, o + 44, 16)
    r["size"] = 60
    return r


def read_table(b, o):
    r = dict(zip(("printable", "x", "y", "rotation", "rows", "columns", "penWidth",
                  "lineColor", "fillColor", "dashStyle"),
                 struct.unpack_from("<B3xiiiiiiIii", b, o)))
    zero(b, o + 40, 20)
    rows, cols = r["rows"], r["columns"]
    p = o + 60
    r["rowHeights"] = list(struct.unpack_from("<%di" % rows, b, p))
    p += 4 * rows
    r["columnWidths"] = list(struct.unpack_from("<%di" % cols, b, p))
    p += 4 * cols
    cells = []
    for _ in range(rows * cols):
        rs, cs, hidden = struct.unpack_from("<iiB3x", b, p)
        cells.append([rs, cs, hidden])
        p += 12
    r["cells"] = cells
    r["size"] = p - o
    return r


def read_image(b, o):
    r = dict(zip(("printable", "x", "y", "width", "height", "rotation", "pictureLength"),
                 struct.unpack_from("<B3xiiiiii", b, o)))
    r["dataFieldName"] = cstr(b[o + 28:o + 100])
    n = r["pictureLength"]
    pic = b[o + 100:o + 100 + max(n, 0)]
    r["pictureIsPng"] = pic[:8] == b"\x89PNG\r\n\x1a\n"
    r["size"] = 100 + max(n, 0)
    return r


def read_text(b, o):
    r = dict(zip(("printable", "formatString", "inverse", "autoSize", "singleLine", "x", "y",
                  "width", "height", "rotation", "textColor", "backgroundColor",
                  "horizontalAlignment", "verticalAlignment"),
                 struct.unpack_from("<5B3xiiiiiIiii", b, o)))
    r["font"] = logfont(b, o + 44)
    r["dataFieldName"] = cstr(b[o + 136:o + 188])
    n, r["areaInverse"], r["editableInPreview"], r["keyword"] = \
        struct.unpack_from("<i3B", b, o + 188)
    zero(b, o + 195, 17)
    r["textLength"] = n
    r["text"] = trailing_text(b, o + 212, n)
    r["size"] = 212 + max(n, 0)
    return r


def read_barcode(b, o):
    r = dict(zip(("printable", "reserved", "showText", "textAbove", "autoCheckDigit",
                  "includeCheckDigit", "printAsGraphic", "customFont", "x", "y", "width",
                  "height", "narrowBarWidth", "barHeight", "rotation", "textAlignment",
                  "ratio"), struct.unpack_from("<8Biiiiiiiif", b, o)))
    r["font"] = logfont(b, o + 44)
    r["symbology"] = cstr(b[o + 136:o + 186])
    r["dataFieldName"] = cstr(b[o + 186:o + 236])
    n, r["editableInPreview"], r["keyword"], r["fixedSize"] = \
        struct.unpack_from("<i3B", b, o + 236)
    zero(b, o + 243, 17)
    r["textLength"] = n
    r["text"] = trailing_text(b, o + 260, n)
    r["size"] = 260 + max(n, 0)
    return r


def read_barcode2d(b, o):
    r = dict(zip(("printable", "formatString", "printAsGraphic", "qrAutoExtent", "x", "y",
                  "width", "height", "rotation", "moduleWidth", "moduleHeight", "qrLevel",
                  "qrVersion", "qrMask"), struct.unpack_from("<4Biiiiiiiiii", b, o)))
    r["symbology"] = cstr(b[o + 44:o + 94])
    r["dataFieldName"] = cstr(b[o + 94:o + 144])
    n, m, r["editableInPreview"], r["keyword"], r["fixedSize"] = \
        struct.unpack_from("<ii3B", b, o + 144)
    zero(b, o + 155, 17)
    r["textLength"] = n
    r["logoLength"] = m
    r["text"] = trailing_text(b, o + 172, n)
    logo = b[o + 172 + max(n, 0):o + 172 + max(n, 0) + max(m, 0)]
    r["logoIsPng"] = logo[:8] == b"\x89PNG\r\n\x1a\n"
    r["size"] = 172 + max(n, 0) + max(m, 0)
    return r


def read_path(b, o):
    r = dict(zip(("printable", "x", "y", "width", "height", "rotation", "fillColor",
                  "backgroundColor", "pointCount"),
                 struct.unpack_from("<B3xiiiiiiii", b, o)))
    zero(b, o + 36, 20)
    pts = []
    for i in range(r["pointCount"]):
        t, px, py = struct.unpack_from("<B3xff", b, o + 56 + 12 * i)
        pts.append([t, px, py])
    r["points"] = pts
    r["size"] = 56 + 12 * r["pointCount"]
    return r


def read_wordart(b, o):
    r = dict(zip(("printable", "hollow", "warpStyle", "x", "y", "width", "height",
                  "rotation", "fontColor", "arcAngle", "outlineWidth"),
                 struct.unpack_from("<BB2xiiiiiiIii", b, o)))
    r["font"] = logfont(b, o + 40)
    n = struct.unpack_from("<i", b, o + 132)[0]
    zero(b, o + 136, 20)
    r["textLength"] = n
    r["text"] = trailing_text(b, o + 156, n)
    r["size"] = 156 + max(n, 0)
    return r


READERS = {1: read_line, 2: read_ellipse, 3: read_box, 4: read_ellipse, 5: read_table,
           6: read_image, 7: read_text, 8: read_barcode, 9: read_barcode2d, 10: read_path,
           11: read_wordart}


def main():
    b = open(sys.argv[1], "rb").read()
    assert b[:3] == b"ZLF" and b[3] == 0
    total, version = struct.unpack_from("<Ii", b, 4)
    assert total == len(b), "size field %d, file %d" % (total, len(b))
    names = ("leftMargin", "topMargin", "rightMargin", "bottomMargin", "labelWidth",
             "labelHeight", "rows", "columns", "rowGap", "columnGap", "dpi",
             "backgroundColor", "cornerRadius", "backgroundPattern")
    paper = dict(zip(names, struct.unpack_from("<14i", b, 12)))
    paper["horizontalOffset"], paper["verticalOffset"] = struct.unpack_from("<hh", b, 68)
    paper["labelId"] = cstr(b[72:122])
    paper["printerLanguage"] = cstr(b[122:172])
    count, k = struct.unpack_from("<ii", b, 172)
    zero(b, 180, 28)
    data_key = None
    if k > 0:
        assert b[208 + k - 1] == 0
        data_key = json.loads(b[208:208 + k - 1].decode("utf-8"))
    records = []
    expected = 208 + k + 8 * count
    for i in range(count):
        off, typ = struct.unpack_from("<II", b, 208 + k + 8 * i)
        assert off == expected, "record %d at %d, expected %d" % (i, off, expected)
        r = READERS[typ](b, off)
        r["type"] = typ
        records.append(r)
        expected += r["size"]
    assert expected == len(b), "records end at %d, file is %d" % (expected, len(b))
    json.dump({"version": version, "size": total, "paper": paper, "dataKey": data_key,
               "dataKeyText": b[208:208 + k - 1].decode("utf-8") if k > 0 else None,
               "records": records}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
