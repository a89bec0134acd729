// Seeds of tessel-json: the program's configuration, window layouts, the parameters of page events,
// and the forms a JSON reader meets at its edges.

#include "SeedWriter.h"

int main(int argc, char** argv)
{
    // layout.json has items with a config object, with a null one and with none, and a window
    // without items. In odd.json, 1e400 exceeds the largest double, about 1.8e308, and the key
    // a/b~c needs both pointer escapes. deep.json nests 300 arrays, past the depth of 64 where the
    // Walk of json_fuzz.cpp stops. cut.json ends inside a string.
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"config.json", "{\"Servers\":[{\"server\":[{\"name\":\"a\",\"ip\":\"127.0.0.1\",\"port\":\"9000\"}]}],"
                        "\"version\":[{\"version-number\":\"1.0.0\"}],\"auto-update\":[{\"update_server_ip\":"
                        "\"127.0.0.1\",\"update_port\":\"21\",\"update_local_dir\":\"/update/\"}],"
                        "\"investor-service-url\":\"http://127.0.0.1/\"}"},
        {"layout.json", "{\"layout\":\"horizontal\",\"items\":[{\"layout\":\"window\",\"size\":150,\"items\":"
                        "[{\"id\":\"a\",\"name\":\"A\",\"config\":{\"code\":\"600000\"}}]},{\"layout\":\"vertical\","
                        "\"items\":[{\"layout\":\"window\",\"items\":[{\"id\":\"b\",\"name\":\"B\"},{\"id\":\"c\","
                        "\"name\":\"C\",\"config\":null}]},{\"layout\":\"window\",\"items\":[]}]}]}"},
        {"event.json", "{\"type\":\"overlapped\",\"value\":true,\"code\":\"000001\",\"market\":1,\"x\":12.5}"},
        {"list.json", "[{\"text\":\"a\",\"value\":\"1\"},{\"text\":\"\\u4E2D\\u6587\",\"value\":\"2\"}]"},
        {"odd.json", "// comment\n{\"a\":[1,2,],\"b\":NaN,\"c\":-Infinity,\"d\":1e400,\"e\":\"\\ud800\",\"a/b~c\":0}"},
        {"deep.json", std::string(300, '[') + std::string(300, ']')},
        {"cut.json", "{\"a\":\"b"},
    });
}
