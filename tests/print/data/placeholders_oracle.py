# Reference for placeholder filling, built on Python's re module. Reads a JSON list of
# {"format", "key"} cases and a record on stdin; writes a JSON list of [has, filled].
import json
import re
import sys

# ECMAScript \s: WhiteSpace and LineTerminator.
S = "[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]"
OWN = re.compile(r"\{" + S + r"*?0" + S + r"*?\}")
MEMBER = re.compile(r"\{" + S + r'*"([^"]+?)"' + S + r"*?\}")


def fill(fmt, key, record):
    work = fmt
    own = [m.group(0) for m in OWN.finditer(work)]
    for m in own:
        work = work.replace(m, '{"' + key + '"}', 1)
    for whole, name in [(m.group(0), m.group(1)) for m in MEMBER.finditer(work)]:
        at = work.find(whole)
        if at < 0:
            continue
        value = record.get(name) if isinstance(record, dict) else None
        work = work[:at] + (value if isinstance(value, str) else "") + work[at + len(whole):]
    return work.split("\0")[0]


data = json.load(sys.stdin)
out = [[bool(OWN.search(c["format"]) or MEMBER.search(c["format"])),
        fill(c["format"], c["key"], data["record"])] for c in data["cases"]]
json.dump(out, sys.stdout)
