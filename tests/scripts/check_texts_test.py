#!/usr/bin/env python3
"""scripts/check-texts on a small tree with planted faults: each fault is named, and the sound tree
passes. Run with the checkout's path."""
import os
import subprocess
import sys
import tempfile

top = sys.argv[1]
script = os.path.join(top, "scripts", "check-texts")
SEP = "<separator>"

SOUND_CPP = r'''
// "9^in a comment" is not a text
const char* a = TS::l("1^Save");
const char* b = "2^Line one\n" "second {0}";
const char* c = "3^ORD\xC2\xA8order";
const char* d = u8"4^h\u00A8hour";
const char* e = R"({"title": "5^Settings / Reseller", "note": "http://x//y"})";
const char* f = "co_return TS::l(\"6^add\");";
char q = '"'; const char* g = "7^quote \" inside";
'''
SOUND_JSON = '{"label": "8^Demo \\"shop\\""}\n'
SOUND_F = "\n".join([
    "1,Enregistrer" + SEP + "Save",
    "2,Ligne un\\nseconde {0}" + SEP + "Line one\\nsecond {0}",
    "3,CDE" + SEP + "ORD\u00a8order",
    "4,heure" + SEP + "h\u00a8hour",
    "5,Paramètres / Revendeur" + SEP + "Settings / Reseller",
    "6,ajouter" + SEP + "add",
    "7,guillemet \" dedans" + SEP + "quote \" inside",
    "8,Magasin \"démo\"" + SEP + "Demo \"shop\"",
]) + "\n"


def run(files, extra=()):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        p = subprocess.run([sys.executable, script, "--root", root, *extra], capture_output=True, text=True)
        return p.returncode, p.stdout


def tree(cpp=SOUND_CPP, fr=SOUND_F, nl=SOUND_F, json_text=SOUND_JSON):
    return {"src/a.cpp": cpp, "assets/demo/d.json": json_text, "assets/F.txt": fr, "assets/N.txt": nl}


failures = 0


def expect(name, files, rc, *needles, extra=()):
    global failures
    got_rc, out = run(files, extra)
    missing = [n for n in needles if n not in out]
    if got_rc != rc or missing:
        failures += 1
        print(f"FAIL {name}: exit {got_rc} (expected {rc}), not found {missing}\n{out}")
    else:
        print(f"ok   {name}")


expect("sound tree", tree(), 0)
expect("a text numbered 0", tree(cpp=SOUND_CPP + 'auto z = "0^zero";\n'), 1, "src/a.cpp:10: a text numbered 0")
expect("one number for two texts", tree(cpp=SOUND_CPP + 'auto z = "1^Store";\n'), 1,
       '1 stands for two texts: "Store" here, "Save"')
expect("same text with another comment is one text", tree(cpp=SOUND_CPP + 'auto z = "3^ORD\\xC2\\xA8other";\n'), 0)
expect("a missing line", tree(nl=SOUND_F.replace("6,ajouter" + SEP + "add\n", "")), 1, '6 has no line in N.txt: "add"')
expect("the missing list", tree(nl=SOUND_F.replace("6,ajouter" + SEP + "add\n", "")), 0, "# N: 1 texts", "6\tadd",
       extra=("--missing",))
expect("a placeholder lost", tree(fr=SOUND_F.replace("seconde {0}", "seconde")), 1, "F.txt:2: 2: placeholders")
expect("a placeholder doubled", tree(fr=SOUND_F.replace("seconde {0}", "{0} seconde {0}")), 1, "F.txt:2: 2: placeholders")
expect("a line break lost", tree(fr=SOUND_F.replace("un\\nseconde", "un seconde")), 1, "F.txt:2: 2: placeholders or line breaks")
expect("the English changed", tree(cpp=SOUND_CPP.replace("1^Save", "1^Save all")), 1,
       'F.txt:1: 1: the English is now "Save all"', 'N.txt:1: 1: the English is now "Save all"')
expect("trailing blank of the English", tree(cpp=SOUND_CPP + 'auto z = "9^Error: ";\n',
                                             fr=SOUND_F + "9,Erreur : " + SEP + "Error: \n",
                                             nl=SOUND_F + "9,Fout: " + SEP + "Error:\n"), 0)
for label, line in [("no comma", "10 nothing" + SEP + "x"), ("no marker", "10,rien"), ("comma first", ",rien" + SEP + "x"),
                    ("marker first", "10" + SEP + ",x"), ("number 0", "0,rien" + SEP + "x"),
                    ("not a number", "1a,rien" + SEP + "x"), ("blank line", "")]:
    expect(f"malformed: {label}", tree(fr=SOUND_F + line + "\n" + "1,Enregistrer" + SEP + "Save\n"), 1, "F.txt:9: malformed line")
expect("a number on two lines", tree(fr=SOUND_F + "1,Sauver" + SEP + "Save\n"), 1, "F.txt:9: 1 stands on line 1 too")
expect("a text in a demo JSON", tree(json_text='{"x": "11^Shop"}\n'), 1, 'assets/demo/d.json:1: 11 has no line in F.txt')
expect("a text in a raw string", tree(cpp=SOUND_CPP + 'auto r = R"x({"t": "12^Raw"})x";\n'), 1, "src/a.cpp:10: 12 has no line")
expect("a text in generated code", tree(cpp=SOUND_CPP + 'auto r = "out(TS::l(\\"13^gen\\"));";\n'), 1, "src/a.cpp:10: 13 has no line")
sys.exit(1 if failures else 0)
