-- The login SDK's local module switches: the verification-picture modules. The login modules come
-- with the server's grant at login.
function getModules()
    return { "mdl_auth", "mdl_auth_client_login_security_code" }
end
