// Seeds of tessel-css: the product's style sheets, and the forms a sheet's reader meets at its edges,
// among them custom properties that double at each step, a long one used by ten thousand rules, and a
// large sheet of properties and rules as a program writes it.

#include "SourceFiles.h"
#include "tesselcore/testsupport/CustomPropertySheets.h"

int main(int argc, char** argv)
{
    kestu::fuzz::Seeds seeds = norvane::tessel::fuzz::ResourceFiles(".css");
    seeds.insert(seeds.end(), {
        {"variables.css", ":root { --gap: 4px; --fg: #FF5C5C; }\n.a { margin: var(--gap); color: var(--fg); }\n"},
        {"pseudo.css", ".b:hover { background-color: rgba(1, 2, 3, 0.5); }\n.b:before { content: \"x\"; }\n"},
        {"flex.css", ".c { display: flex; flex: 1 0 20px; flex-direction: column; align-items: center; }\n"},
        {"url.css", ".d { background-image: url(../img/a.png); font-family: \"A B\", sans-serif; }\n"},
        {"comment.css", "/* open comment\n.e { width: 10%; height: calc(1px); }"},
        {"unclosed.css", ".f { width: 1px; "},
        {"doubling-variables.css", norvane::tessel::test::DoublingVariablesSheet(25)},
        {"repeated-reference.css", norvane::tessel::test::RepeatedReferenceSheet(10000)},
        {"many-custom-properties.css", norvane::tessel::test::ManyCustomPropertiesSheet(5000)},
    });
    return kestu::fuzz::writeSeeds(argc, argv, seeds);
}
