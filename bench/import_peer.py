"""The import benchmark's Python peer: reads the tagged file as the import's
settings read it and stores each record with its dictionary keys into an
SQLite file through Python's sqlite3, in one transaction.

    python3 import_peer.py TAGGED_FILE DATABASE

Field names go through the same thesaurus ("ti" is the title), the date is
turned round as the date conversion turns it ("dd.mm.yyyy" to
"yyyy-mm-dd"), the text lines are gathered, a record whose title is stored
already is left out, and the title and each author are keys of an indexed
table. Prints the seconds from reading the file to the commit and the
number of records stored, on one line.
"""
import sqlite3
import sys
import time


def date(value):
    if len(value) != 10:
        return value
    return value[6:10] + "-" + value[3:5] + "-" + value[0:2]


def main():
    source, target = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    with open(source, "rb") as f:
        text = f.read().decode("cp1251")
    db = sqlite3.connect(target, isolation_level=None)
    db.execute("CREATE TABLE recs(id INTEGER PRIMARY KEY, type TEXT, title TEXT, authors TEXT, "
               "source TEXT, date TEXT, text TEXT)")
    db.execute("CREATE TABLE dict(tree TEXT, key TEXT, rec INTEGER)")
    db.execute("CREATE INDEX dict_key ON dict(tree, key)")
    db.execute("BEGIN")
    stored = 0
    rec = None
    in_text = False

    def store(rec):
        if rec is None:
            return 0
        title = rec.get("title", "")
        if db.execute("SELECT 1 FROM dict WHERE tree = 'title' AND key = ?", (title,)).fetchone():
            return 0
        cur = db.execute("INSERT INTO recs VALUES(NULL, 'text', ?, ?, ?, ?, ?)",
                         (title, rec.get("authors", ""), rec.get("source", ""), rec.get("date", ""),
                          "".join(rec.get("text", []))))
        rid = cur.lastrowid
        keys = [("title", title, rid)]
        keys += [("authors", a.strip(" \t"), rid) for a in rec.get("authors", "").split(";")]
        db.executemany("INSERT INTO dict VALUES(?, ?, ?)", keys)
        return 1

    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()  # the line feed that ends the last line
    for line in lines:
        if line.endswith("\r"):
            line = line[:-1]
        if line.startswith("#"):
            in_text = False
            name, colon, value = line[1:].partition(":")
            name = name.lower()
            if name == "ti":
                name = "title"
            if name == "record":
                stored += store(rec)
                rec = None
                continue
            if rec is None:
                rec = {}
            value = value.strip(" \t\r") if colon else ""
            if name == "date":
                rec["date"] = date(value)
            elif name == "text":
                in_text = True
                rec.setdefault("text", [])
            elif name in ("title", "authors", "source"):
                rec[name] = value
            continue
        if in_text:
            rec["text"].append(line + "\n")
    stored += store(rec)
    db.execute("COMMIT")
    db.close()
    print("%.6f %d" % (time.perf_counter() - start, stored))


if __name__ == "__main__":
    main()
