// Seeds of tessel-page: each of the product's pages whose sheet has its name, linked as "page.css",
// with that sheet after a zero byte; small pages of the layouts the framework draws; and pages whose
// sheets build long custom properties and use them many times over: by doubling at each step, by
// one rule after another, and in a large sheet of properties as a program writes it. The regression
// seeds add pages of many custom elements whose style text uses such a property.

#include "SourceFiles.h"
#include "tesselcore/testsupport/CustomPropertySheets.h"

#include <regex>

int main(int argc, char** argv)
{
    const kestu::fuzz::Seeds pages = norvane::tessel::fuzz::ResourceFiles(".html");
    const kestu::fuzz::Seeds sheets = norvane::tessel::fuzz::ResourceFiles(".css");
    kestu::fuzz::Seeds seeds;
    for (const auto& [name, html] : pages) {
        const std::string sheetName = name.substr(0, name.size() - 5) + ".css";
        for (const auto& [other, css] : sheets) {
            if (other == sheetName) {
                const std::regex link("href=\"[^\"]*\\.css\"");
                seeds.emplace_back(name, std::regex_replace(html, link, "href=\"page.css\"") + '\0' + css);
            }
        }
    }
    const std::string head = "<html><head><link rel=\"stylesheet\" href=\"page.css\"></head><body>";
    seeds.insert(seeds.end(), {
        {"flex-row", head + "<div class=\"r\"><div class=\"c\">600000</div><div class=\"c g\">浦发银行</div></div>"
                            "</body></html>" + '\0' + "body{margin:0;font-size:12px}.r{display:flex;height:20px}"
                            ".c{flex:1 1 80px;min-width:0;overflow:hidden;white-space:nowrap}.g{flex-grow:2}"},
        {"column", head + "<div class=\"col\"><div>a</div><div class=\"s\">b</div><input type=\"text\" value=\"x\">"
                          "</div></body></html>" + '\0' + ".col{display:flex;flex-direction:column;align-items:center;"
                          "justify-content:space-between;height:100%;padding:4px 2px;border:1px solid #333}"
                          ".s{position:absolute;left:10%;top:-5px;width:calc(50% - 3px);z-index:2}"},
        {"scroll", head + "<div class=\"v\"><div class=\"t\">line line line line line</div></div></body></html>" +
                       '\0' + ".v{width:50px;height:30px;overflow:auto}.t{width:200px;word-break:break-all;"
                              "line-height:1.5;text-align:right;text-overflow:ellipsis}"},
        {"doubling-variables", head + "<div class=\"doubled\">x</div></body></html>" + '\0' +
                                   norvane::tessel::test::DoublingVariablesSheet(25)},
        {"repeated-reference", head + "<div class=\"doubled\">x</div><i>y</i><i>z</i></body></html>" + '\0' +
                                   norvane::tessel::test::RepeatedReferenceSheet(2000)},
        {"many-custom-properties", head + "<div class=\"c0\"></div><div class=\"c300\"></div><div class=\"c599\">"
                                          "</div></body></html>" + '\0' +
                                       norvane::tessel::test::ManyCustomPropertiesSheet(600)},
        {"no-sheet", "<html><body><div style=\"display:flex;width:0;height:0\"><div style=\"flex:1\">x</div>"
                     "</div></body></html>"},
    });
    return kestu::fuzz::writeSeeds(argc, argv, seeds);
}
