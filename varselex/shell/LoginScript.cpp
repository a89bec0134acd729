/*
 * Gives the login script's two hooks their empty bodies.
 */
#include "varselex/shell/LoginScript.h"

namespace norvane::tessel::test {

void LoginScript::OnLoad()
{
}

void LoginScript::OnUnload()
{
}

}  // namespace norvane::tessel::test
