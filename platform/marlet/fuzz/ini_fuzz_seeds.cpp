// Writes the seeds of the [simulation] reader: the shipped form of the section, every key with
// good and bad values, comments, a byte-order mark and CRLF lines, other sections, repeated keys.

#include "Seeds.h"

int main(int argc, char** argv) {
    return marlet::fuzz::writeSeeds(argc, argv, [](const auto& save) {
        save("shipped.ini",
             "[General]\nisuse=1\n\n[simulation]\nlevel2 = auto\nauto_level2 = 0\nconnect_delay_ms = 0\n"
             "connect_code = 0\nreconnect_ms = 3000\nembedded = 0\nseed = 1\ntick_ms = 500\n");
        save("every-key.ini",
             "[simulation]\nlevel2=1\nauto_level2=1\nconnect_delay_ms=250\nconnect_code=-4\nreconnect_ms=40\n"
             "embedded=1\nseed=18446744073709551615\ntick_ms=0\n");
        save("bad-values.ini",
             "[simulation]\nlevel2=2\nauto_level2=yes\nconnect_delay_ms=-1\nconnect_code=2\nreconnect_ms=0\n"
             "seed=18446744073709551616\ntick_ms=3600001\nembedded\ncolour=red\n");
        save("windows.ini", "\xEF\xBB\xBF; comment\r\n[General]\r\nisuse=1\r\n[ Simulation ]\r\n# more\r\nLEVEL2=AUTO\r\n");
        save("repeated.ini", "[simulation]\ntick_ms=100\n[simulation]\ntick_ms=200\n[other]\ntick_ms=1\n");
        save("unclosed.ini", "[simulation\nlevel2=1\n[simulation]\n=\n  =  \nlevel2 = \n");
    });
}
