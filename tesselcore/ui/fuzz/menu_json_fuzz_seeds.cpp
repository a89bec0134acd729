// Seeds of ui-menu-json: menus with every key, sub-menus with and without an icon column, the custom
// content's entry, values of other kinds, markup in labels and icons, and text that is no JSON.

#include "SeedWriter.h"

int main(int argc, char** argv)
{
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"keys.json", R"({"menu": [{"menu-label": "A", "menu-data": "a", "menu-data-ex1": "x", "menu-icon": "&#xe045;",)"
                      R"( "menu-selected": 1}]})"},
        {"sub.json", R"({"menu": [{"menu-label": "M", "menu-sub-select-flag": 1, "sub-menu": [)"
                     R"({"menu-label": "S", "menu-selected": 1}, {"menu-label": "T"}]}]})"},
        {"extra.json", R"({"menu": [{"menu-label": "extra", "sub-menu": []}, {"menu-label": "extra", "sub-menu": []}]})"},
        {"kinds.json", R"({"menu": [{"menu-label": 5, "menu-selected": "1", "sub-menu": {"a": 1}}, 7, null, []]})"},
        {"markup.json", R"({"menu": [{"menu-label": "<div>a<div>b</div></div>&#x4e00;", "menu-icon": "<div></div>"}]})"},
        {"bad-markup.json", R"({"menu": [{"menu-label": "<b>x</b>"}, {"menu-label": "</div><div>"}]})"},
        {"no-json.txt", "{\"menu\": [{\"menu-label\": "},
    });
}
