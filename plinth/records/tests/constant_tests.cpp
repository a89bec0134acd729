/*
 * Compares shared command names, tags and special ids with literal copies of their values. Text
 * and integer constants go through one table and one loop, held in a variant. The literals repeat
 * the values on purpose: a changed constant fails here until its row is changed too. No
 * registration or other set-up is needed.
 */
#include "records/Constants.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace rqservice::testing {
namespace {

TEST(Constants, HoldExactlyTheirValues) {
    using Value = std::variant<std::string, int>;
    // Both values are kept as a variant, which is equal only if the same alternative is held and
    // the contents match. A constant that turned from the number -1 into the text "-1" would
    // therefore fail.
    struct Case {
        const char* name;
        Value constant;
        Value expected;
    };
    // Values do not always mirror names: DORN_RC_TAG_GB is "rc_gd" and RQSERVICE_CMD_FUTURE_LOGIN
    // is "rq_login", so neither can be worked out from the other. Numbers repeat between families:
    // -2 is INVALID_INSTITUTION, PRODUCT_ASSETS_ID_ALL and PRODUCT_ID_PARENT_ACCOUNT at once, so a
    // bare number tells nothing without knowing which kind of id it is.
    const Case cases[] = {
        {"RQSERVICE_CMD_BROKER", RQSERVICE_CMD_BROKER, std::string("brokerservice")},
        {"RQSERVICE_CMD_FUTURE_LOGIN", RQSERVICE_CMD_FUTURE_LOGIN, std::string("rq_login")},
        {"RQSERVICE_CMD_FUTURE_LOGOUT", RQSERVICE_CMD_FUTURE_LOGOUT, std::string("rq_logout")},
        {"RQSERVICE_CMD_FUTURE_QUOTE", RQSERVICE_CMD_FUTURE_QUOTE, std::string("future_quote")},
        {"RQSERVICE_CMD_FUTURE_TRADE", RQSERVICE_CMD_FUTURE_TRADE, std::string("future_trade")},
        {"RQSERVICE_CMD_INDEX", RQSERVICE_CMD_INDEX, std::string("indexservice")},
        {"RQSERVICE_CMD_MANAGERSERVICE", RQSERVICE_CMD_MANAGERSERVICE, std::string("managerservice")},
        {"RQSERVICE_CMD_PROXY_MANAGER", RQSERVICE_CMD_PROXY_MANAGER, std::string("proxy")},
        {"RQSERVICE_CMD_RISKCONTROL", RQSERVICE_CMD_RISKCONTROL, std::string("riskcontrol")},
        {"RQSERVICE_CMD_STOCK_QUOTE", RQSERVICE_CMD_STOCK_QUOTE, std::string("stock_quote")},
        {"RQSERVICE_CMD_STOCK_TRADE", RQSERVICE_CMD_STOCK_TRADE, std::string("stock_trade")},
        {"RQSERVICE_CMD_TRADINGMONITOR", RQSERVICE_CMD_TRADINGMONITOR, std::string("tradingmonitor")},
        {"RQSERVICE_CMD_WEBSERVICE", RQSERVICE_CMD_WEBSERVICE, std::string("webservice")},
        {"DORN_RC_TAG_ACC", DORN_RC_TAG_ACC, std::string("rc_acc")},
        {"DORN_RC_TAG_ACC_CANCEL", DORN_RC_TAG_ACC_CANCEL, std::string("rc_acc_cancel")},
        {"DORN_RC_TAG_ACC_POLLING", DORN_RC_TAG_ACC_POLLING, std::string("rc_acc_polling")},
        {"DORN_RC_TAG_ACC_TEST", DORN_RC_TAG_ACC_TEST, std::string("rc_acc_test")},
        {"DORN_RC_TAG_GB", DORN_RC_TAG_GB, std::string("rc_gd")},
        {"DORN_RC_TAG_GB_POLLING", DORN_RC_TAG_GB_POLLING, std::string("rc_gd_polling")},
        {"DORN_RC_TAG_GB_TEST", DORN_RC_TAG_GB_TEST, std::string("rc_gd_test")},
        {"DORN_RC_TAG_GRP", DORN_RC_TAG_GRP, std::string("rc_grp")},
        {"DORN_RC_TAG_GRP_POLLING", DORN_RC_TAG_GRP_POLLING, std::string("rc_grp_polling")},
        {"DORN_RC_TAG_GRP_TEST", DORN_RC_TAG_GRP_TEST, std::string("rc_grp_test")},
        {"DORN_RC_TAG_PD", DORN_RC_TAG_PD, std::string("rc_pd")},
        {"DORN_RC_TAG_PD_POLLING", DORN_RC_TAG_PD_POLLING, std::string("rc_pd_polling")},
        {"DORN_RC_TAG_PD_TEST", DORN_RC_TAG_PD_TEST, std::string("rc_pd_test")},
        {"DORN_RC_TAG_PRDGRP", DORN_RC_TAG_PRDGRP, std::string("rc_prdgrp")},
        {"DORN_RC_TAG_PRDGRP_POLLING", DORN_RC_TAG_PRDGRP_POLLING, std::string("rc_prdgrp_polling")},
        {"DORN_RC_TAG_PRDGRP_TEST", DORN_RC_TAG_PRDGRP_TEST, std::string("rc_prdgrp_test")},
        {"ORDER_LOCAL_INFO_SPLITTER", ORDER_LOCAL_INFO_SPLITTER, std::string("|")},
        {"SUPER_ACCOUNT", SUPER_ACCOUNT, std::string("")},
        {"ACCOUNTGROUP_ID_SPECIAL_NONE", ACCOUNTGROUP_ID_SPECIAL_NONE, -1},
        {"BROKER_PLATFORM_START", BROKER_PLATFORM_START, 1000},
        {"DEFAULT_DEPARTMENT", DEFAULT_DEPARTMENT, -1},
        {"EXTERNAL_ID_SPECIAL_LOCAL", EXTERNAL_ID_SPECIAL_LOCAL, 0},
        {"INSTITUTION_USER_DEPARTMENT", INSTITUTION_USER_DEPARTMENT, 2147483647},
        {"INVALID_INSTITUTION", INVALID_INSTITUTION, -2},
        {"INVALID_INSTITUTION_ID", INVALID_INSTITUTION_ID, -1},
        {"MASTER_INSTITUTION_ID", MASTER_INSTITUTION_ID, 2147483647},
        {"PRODUCTGROUP_ID_SPECIAL_NONE", PRODUCTGROUP_ID_SPECIAL_NONE, -1},
        {"PRODUCT_ASSETS_ID_ALL", PRODUCT_ASSETS_ID_ALL, -2},
        {"PRODUCT_ASSETS_ID_NOT_ASSETS", PRODUCT_ASSETS_ID_NOT_ASSETS, -1},
        {"PRODUCT_ID_ACCOUNT_GROUP", PRODUCT_ID_ACCOUNT_GROUP, -3},
        {"PRODUCT_ID_PARENT_ACCOUNT", PRODUCT_ID_PARENT_ACCOUNT, -2},
        {"PRODUCT_ID_PRODUCT_GROUP", PRODUCT_ID_PRODUCT_GROUP, -4},
        {"PRODUCT_ID_SPECIAL_ALL", PRODUCT_ID_SPECIAL_ALL, -1},
        {"ROOT_DEPARTMENT", ROOT_DEPARTMENT, 2147483647},
        {"USER_ID_SPECIAL_ADMIN", USER_ID_SPECIAL_ADMIN, 1},
    };
    // EXPECT does not stop the loop, so one run reports each constant that differs. The name in
    // the row is needed for that, since equal values occur in several rows and the printed value
    // alone would not tell which constant failed.
    for (const Case& c : cases) {
        EXPECT_EQ(c.constant, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace rqservice::testing
