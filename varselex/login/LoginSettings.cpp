// The server settings box of the login form. The form calls these at start-up, at binding and from
// its settings button once the quote connection stands; no setting is kept yet, so each leaves the
// form as it is.
#include "varselex/login/LoginElement.h"

namespace norvane::tessel::test {

void LoginElement::LoadServerSetting()
{
}

void LoginElement::BindSettingEvents()
{
}

void LoginElement::OpenSettingDialog()
{
}

}  // namespace norvane::tessel::test
