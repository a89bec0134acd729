/*
 * Carries the page through its life: it takes templates and dialogs out of the page, binds their
 * handlers, restores the saved quote boards and writes their list back at unload. The dialogs are
 * cached first, because the later steps hang handlers on them. The boards are kept in local
 * storage as one text of market and code pieces, which SaveBoards writes and RestoreBoards reads,
 * so the two must agree on its form. Messages from the host arrive in OnNativeCall, which changes
 * the glyph of the .max button, lays out the content anew, ends a drag or recentres open dialogs.
 */
#include "varselex/shell/MainFormScript.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/bonds/BondListRetry.h"
#include "varselex/login/LocalStorageFlush.h"
#include "varselex/shell/MainFormSupport.h"

#include <exception>
#include <vector>

namespace norvane::tessel::test {

using namespace mainform;

namespace {

constexpr const wchar_t* kNormalGlyph = L"\ue626";
constexpr const wchar_t* kMaximizedGlyph = L"\ue676";

// The pieces of a saved list: the texts between commas; an empty text after the last comma is none.
std::vector<std::wstring> SplitPieces(const std::wstring& list)
{
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(L',', start);
        if (end == std::wstring::npos) {
            end = list.size();
        }
        pieces.push_back(list.substr(start, end - start));
        // Steps over the comma. In "SH600000," the comma is at 8, so start becomes 9, the size of
        // the text, and the loop ends without an empty piece. A last piece with no comma puts
        // start one past the size, which ends it too.
        start = end + 1;
    }
    return pieces;
}

}  // namespace

std::wstring MainFormScript::Utf8Converter::ToWide(const std::string& bytes) const
{
    return Utility::ConvertString(bytes);
}

std::string MainFormScript::Utf8Converter::ToUtf8(const std::wstring& text) const
{
    return Utility::ConvertString(text);
}

MainFormScript::MainFormScript() = default;

// Defined here and not in the header, which merely forward-declares BondListRetry: the unique_ptr
// member needs the full type to delete it.
MainFormScript::~MainFormScript() = default;

void MainFormScript::OnLoad()
{
    // Fills the members that WireEvents binds handlers to, such as m_remoteLoginDialog and
    // m_generalSetting, so it has to come first.
    InitTemplate();
    WireEvents();
    InitAutoUpdateBackend();
    // The saved boards come in the batch after the page's first frame, which shows the form at once;
    // their quotes fill them in as they arrive.
    Post([this] { RestoreBoards(); }, false);
}

void MainFormScript::WireEvents()
{
    BindFrameEvents();
    BindBoardEvents();
    PrepareRemoteLoginDialog();
    WireSettingsDialogs();
}

void MainFormScript::OnUnload()
{
    dataservice::GetDataService()->RemoveGroup(GetUuid());
    SaveBoards();
}

void MainFormScript::InitTemplate()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    m_boardTemplate = Query(document, kBoardClass);
    m_boardTemplate.Detach();
    m_generalSetting = Query(document, L"general-setting");
    m_generalSetting.Detach().Show();
    m_quickMacro = Query(document, L"quick-macro");
    m_quickMacro.Hide();
    m_addBoardButton = Query(document, L".market-quotation-board-add");
    Query(document, kAddFrame).Hide();
    Post([this] { Query(GetDocument(), kBoardClass).Attr(L"focus-symbol", L"true"); }, false);
    LoadVersion();
    BondInformation::GetInstance()->GetBondsInfo();
    WatchForBondList();

    // One table drives both loops below, so a dialog added here is cached, detached and shielded
    // from the page behind it alike.
    const std::pair<Query*, const wchar_t*> dialogs[] = {
        {&m_remoteLoginDialog, L".setting-confirm-dialog"},
        {&m_tradeDateDialog, L".setting-confirm-dialog6"},
        {&m_optionalUpdateDialog, L".update-version-main-dialog1"},
        {&m_forcedUpdateDialog, L".update-version-main-dialog2"},
        {&m_downloadDialog, L".update-version-download-dialog"},
        {&m_downloadSuccessDialog, L".update-download-success-dialog"},
        {&m_downloadFailDialog, L".update-download-fail-dialog"},
        {&m_forcedInstallDialog, L".setting-confirm-dialog3"},
        {&m_optionalInstallDialog, L".setting-confirm-dialog4"},
    };
    for (const auto& [dialog, selector] : dialogs) {
        *dialog = Query(document, selector);
        // Shown after it has left the page, so it does not appear on the form, yet is visible when
        // a box takes it in.
        dialog->Detach().Show();
    }
    m_forcedInstallDialog.Find(L".setting-confirm-dialog-hint").Text(L" 下载完成， 开始强制升级。");
    m_optionalInstallDialog.Find(L".setting-confirm-dialog-hint").Text(L" 下载完成，是否开始升级？");
    m_tradeDateDialog.Find(L".setting-confirm-dialog-hint").Text(L" 交易已跨日，请重新登录。");

    m_tradeDateDialog.Find(L".setting-confirm-dialog-confirm-button").Click([this](EventHandle) {
        ui::MessageBox(m_tradeDateDialog).Close();
        SendHost(L"TradeDateChange");
    });
    // Without a close icon the dialog is left through its confirm button, which also sends the
    // host its command.
    m_tradeDateDialog.Find(L".close").Hide();
    // Presses inside a dialog never reach the page behind it.
    for (const auto& [dialog, selector] : dialogs) {
        const auto stop = [](EventHandle event) { event->StopPropagation(); };
        dialog->MouseDown(stop).MouseUp(stop);
    }
    m_remoteLoginDialog.Find(L".close").Click([this](EventHandle) {
        // Same reset as on the confirm button: with the flag still "true" OpenRemoteLoginDialog
        // would open no further dialog.
        m_remoteLoginDialog.Attr(L"show", L"false");
        m_remoteLoginBox.Close();
    });
    BindUpdateCloseIcons();
    RegisterBackendHandlers();
}

void MainFormScript::LoadVersion()
{
    try {
        const FileEncrypter guard;
        // A missing or unreadable file loads as an empty document.
        const std::shared_ptr<Json> version = Json::Load(L"/config/config.json")->Get(L"/version");
        if (version == nullptr) {
            TESSEL_LOG(Error) << L"版本号配置文件不存在!";
            return;
        }
        const std::shared_ptr<Json> first = version->Get(0);
        const std::wstring number = first != nullptr ? first->GetString(L"/version-number", std::wstring()) : std::wstring();
        Query(GetDocument(), L".frame-version").Text(L"行情查看器V" + number);
    } catch (const std::exception& failure) {
        // A failed read is logged and goes no further, so that OnLoad can carry on without a
        // version label.
        TESSEL_LOG(Error) << L"配置文件不存在! " << std::string(failure.what());
    }
}

void MainFormScript::RestoreBoards()
{
    const std::wstring saved = LocalItem(L"SUBSCRIBE_QUOTE_LIST");
    TESSEL_LOG(Info) << L"自动订阅行情数据:" << saved;
    for (const std::wstring& piece : SplitPieces(saved)) {
        // Too short to name a market: no board, and the boards after it keep their places.
        if (piece.size() < 2) {
            continue;
        }
        const std::shared_ptr<dataservice::MarketBackend> backend = MAIN_FORM_MARKET_BACKEND();
        if (backend == nullptr) {
            return;
        }
        // The first two characters are the market and the rest the code, as SaveBoards writes
        // them: SH600000 gives SH and 600000.
        const std::wstring wantedMarket = piece.substr(0, 2);
        const std::vector<dataservice::CodeTableItem> found =
            backend->SearchCodeTable(Utility::ConvertString(piece.substr(2)), 1, Utility::ConvertString(wantedMarket),
                                    dataservice::MarketBackend::kOneFrame);
        if (found.size() != 1) {
            return;
        }
        const dataservice::CodeTableItem& item = found.front();
        const std::wstring code = Utility::ConvertString(std::string(item.code));
        // The name is GBK bytes in the code table, so it needs its own conversion, unlike the code
        // and the market.
        const std::wstring name = Utility::ConvertStringWidthEncoding(std::string(item.name), L"GBK");
        const std::wstring market = Utility::ConvertString(std::string(item.market));
        const bool registered = item.isReg;
        const std::wstring converted = RelationResult(*backend, code, market);
        backend->AddSearchHistory(code, name, market, registered, false);
        Query board = m_boardTemplate.Clone(true, true, true);
        // Inserting before the add frame puts a new board behind the ones restored earlier, so the
        // saved order is kept.
        Query(GetDocument(), kAddFrame).Before(board);
        // The texts are captured by value, because the search result they came from is gone when
        // the posted step runs.
        Post(
            [board, code, name, market, registered, converted]() mutable {
                board.Attr(L"focus-symbol", L"false")
                    .Attr(L"param-name", name)
                    .Attr(L"param-market", market)
                    .Attr(L"param-key", code + market)
                    .Attr(L"param-remarks", registered ? L"true" : L"false");
                board.Call(L"/is-show-converted", converted);
            },
            false);
    }
}

void MainFormScript::SaveBoards()
{
    std::wstring list;
    const Query boards = Boards(GetDocument());
    for (int index = 0; index < boards.GetLength(); ++index) {
        const Query board = boards.Eq(index);
        // Each piece ends in a comma, the last one too, which SplitPieces accepts. With no boards
        // the text is empty and the next start restores none.
        list += board.Attr(L"param-market") + FirstSix(board.Attr(L"param-key")) + L",";
    }
    TESSEL_LOG(Info) << L"保存订阅行情标的代码:" << list;
    dataservice::GetDataService()->SetLocalStorageItem(L"SUBSCRIBE_QUOTE_LIST", list);
    FlushLocalStorageInClear();
}

void MainFormScript::OnNativeCall(const std::wstring& name, const std::wstring& param, const Reply&)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    // The param decides first; the name counts only for the window-show call, whose param is a
    // size in JSON rather than a fixed word.
    if (param == L"move" || param == L"show-normal") {
        Query(document, L".max").Text(kNormalGlyph);
    } else if (param == L"show-max") {
        Query(document, L".max").Text(kMaximizedGlyph);
    } else if (param == L"window-change") {
        PostRelayout();
    } else if (param == L"move-up") {
        Disarm();
    } else if (name == L"/mfc-call/window-show") {
        if (m_isUpdateSuccessDialogOpen) {
            RecentreDialog(m_updateSuccessBox, param, 480, 278, L".update-download-success-dialog",
                           L"[update-download-success-dialog](Offset) m_fLeft = ");
        }
        if (m_remoteLoginDialog.Attr(L"show") == L"true") {
            RecentreDialog(m_remoteLoginBox, param, 460, 142, L".setting-confirm-dialog", L"[RemoteLogin-msgBox](Offset) m_fLeft = ");
        }
    }
}

void MainFormScript::RecentreDialog(ui::MessageBox& box, const std::wstring& param, int width, int height,
                                    const wchar_t* dialogClass, const wchar_t* logLabel)
{
    const std::shared_ptr<Json> size = Json::Parse(param);
    // The size serves the log alone, with 0 for a missing value: cx 1000 and width 460 log pos_x
    // 270.
    const int cx = size != nullptr ? size->GetInt(L"/cx", 0) : 0;
    const int cy = size != nullptr ? size->GetInt(L"/cy", 0) : 0;
    box.Close().Open();
    TESSEL_LOG(Info) << L"cx = " << cx << L" cy = " << cy << L" pos_x = " << (cx - width) / 2 << L" pos_y = "
                     << (cy - height) / 2;
    // Read after the box has reopened, so that it is the new place that is logged.
    const Offset at = Query(GetDocument(), dialogClass).Offset();
    TESSEL_LOG(Info).text << logLabel << at.x << L" m_fTop = " << at.y;
}

void MainFormScript::PostRelayout()
{
    Post(
        [this] {
            const ObjectLocalPtr<dom::Document> document = GetDocument();
            // Checked here because the step runs later than the call that posted it, when the
            // document may be gone.
            if (!document) {
                return;
            }
            Query container(Query(document, L"body"), L".main-content-container");
            container.Children(L".tessel-ui-multiwnd-extend-container").Css(cssom::CssPropertyName::Height, Variant());
            // What the title bar and the bottom bar leave of the frame: 800 high with bars of 40
            // and 30 leaves 730.
            const float room = Query(document, L".main-frame").Height() - Query(document, L".menu-top").Height() -
                               Query(document, L".bottom").Height();
            // With grow and shrink at 0 the flex layout holds the container at this basis.
            container.Css(cssom::CssPropertyName::FlexBasis, Variant(cssom::Length(room, cssom::Unit::Pixels)))
                .Css(cssom::CssPropertyName::FlexGrow, Variant(0.0F))
                .Css(cssom::CssPropertyName::FlexShrink, Variant(0.0F));
        },
        false);
}

}  // namespace norvane::tessel::test
