// The remembered accounts and the account list of the login form. The form calls these at start-up,
// at binding, on a press outside the open list and after a successful login; no account is remembered
// yet, so each leaves the form as it is.
#include "varselex/login/LoginElement.h"

namespace norvane::tessel::test {

void LoginElement::RestoreAccounts()
{
}

void LoginElement::BindAccountEvents()
{
}

void LoginElement::CloseAccountList()
{
}

void LoginElement::RememberAccount()
{
}

}  // namespace norvane::tessel::test
