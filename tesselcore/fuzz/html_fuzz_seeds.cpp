// Seeds of tessel-html: the product's pages and templates, and the forms a page's reader meets at its
// edges.

#include "SourceFiles.h"

int main(int argc, char** argv)
{
    // The product's pages come first, sorted by name, and the hand-written ones are added after
    // them.
    kestu::fuzz::Seeds seeds = norvane::tessel::fuzz::ResourceFiles(".html");
    // In entity.html, 1114112 is 0x110000, one past the last Unicode code point, and D800 is half
    // of a surrogate pair, no character by itself. unclosed.html ends inside an attribute value.
    seeds.insert(seeds.end(), {
        {"plain.html", "<html><head><link rel=\"stylesheet\" href=\"a.css\"></head><body><div id=\"a\" "
                       "class=\"x y\" style=\"width: 10px\">text &amp; &#x4E2D; &lt;</div></body></html>"},
        {"input.html", "<html><body><input type=\"text\" value=\"1\" maxlength=\"6\"><canvas width=\"10\" "
                       "height=\"5\"></canvas></body></html>"},
        {"comment.html", "<html><body><!-- a -- b --><div></div></body></html>"},
        {"nested.html", "<html><body>" + std::string(40, 'x') + "<div><div><div></div></div></div></body></html>"},
        {"unclosed.html", "<html><body><div class=\"a"},
        {"entity.html", "<html><body><div title=\"&#1114112;&unknown;&#0;\">&#xD800;</div></body></html>"},
    });
    return kestu::fuzz::writeSeeds(argc, argv, seeds);
}
