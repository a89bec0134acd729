// Writes the seed corpus of the probe-answer fuzz target into the folder given: status lines with and
// without a reason, codes of two and four digits, other protocols and a status past the first line.

#include <SeedWriter.h>

int main(int argc, char** argv)
{
    return kestu::fuzz::writeSeeds(argc, argv,
                                   {
                                       {"ok", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
                                       {"no-reason", "HTTP/1.0 404\r\n\r\n"},
                                       {"no-line-end", "HTTP/2 503"},
                                       {"two-digits", "HTTP/1.1 20 OK\r\n"},
                                       {"four-digits", "HTTP/1.1 2000\r\n"},
                                       {"other-protocol", "ICY 200 OK\r\n"},
                                       {"second-line", "HTTP/1.1\r\n 200 OK\r\n"},
                                       {"code-after-a-line-feed", "HTTP/2\n\x05 006"},
                                       {"empty", ""},
                                   });
}
