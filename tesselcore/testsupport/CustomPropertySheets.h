#pragma once
// Header-only, so that the fuzz seed programs build the same sheets as the tests without linking the
// test support library.

#include "tesselcore/testsupport/DoublingVariables.h"

#include <cstdio>
#include <string>

namespace norvane::tessel::test {

// The doubling sheet of 13 steps, whose --n holds 65,536 characters, then a rule "i" that uses --n
// for each of the references, one to a line.
inline std::string RepeatedReferenceSheet(int references)
{
    std::string sheet = DoublingVariablesSheet(13);
    for (int reference = 0; reference < references; ++reference) {
        sheet += "i{font-family:var(--n);}\n";
    }
    return sheet;
}

// The colour of the custom property --cN and of the class cN of ManyCustomPropertiesSheet.
inline std::string ManyPropertiesColour(int index)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", (index * 37) % 256, (index / 256) * 13 % 256, index % 256);
    return colour;
}

// A large sheet as a program may write it: the custom properties --c0 to --c(count - 1) of distinct
// colours in ":root", and the classes c0 to c(count - 1), each a 10 x 10 box of its property's colour.
inline std::string ManyCustomPropertiesSheet(int count)
{
    std::string sheet = ":root{--side:10px;";
    for (int index = 0; index < count; ++index) {
        sheet += "--c" + std::to_string(index) + ":" + ManyPropertiesColour(index) + ";";
    }
    sheet += "}\n";
    for (int index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        sheet += ".c" + number + "{width:var(--side);height:var(--side);background-color:var(--c" + number + ");}\n";
    }
    return sheet;
}

}  // namespace norvane::tessel::test
