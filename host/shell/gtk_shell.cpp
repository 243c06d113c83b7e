// The desktop shell on Linux: one GTK window holding a WebKitGTK web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "core/app_identity.h"
#include "host/readable_folders.h"
#include "host/shell/app_addresses.h"
#include "host/shell/asset_import.h"
#include "host/shell/bridge_script.h"
#include "host/shell/desktop_shell.h"
#include "host/shell/mime_types.h"

namespace orivex::shell {

namespace {

// Answers a scheme request with a body from memory; the editor's own files carry its content policy.
void respondWithText(WebKitURISchemeRequest* request, guint status, const char* reason, const std::string& mimeType,
                     const std::string& body, bool crossOrigin, const std::string& contentPolicy = {}) {
  // g_bytes_new copies the body, so the caller's string may go as soon as this returns. The three
  // references dropped at the end are this function's own; the response keeps the stream, and the
  // stream the bytes, for as long as WebKit reads them.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
  // WebKit passes the content type of a custom scheme on only through the headers to fetch().
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", mimeType.c_str());
  // serveFile passes true because the page's origin is not that of the file scheme, and fetch()
  // would otherwise hide the answer from it.
  if (crossOrigin) soup_message_headers_replace(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
  if (!contentPolicy.empty()) soup_message_headers_replace(headers, "Content-Security-Policy", contentPolicy.c_str());
  // The response takes ownership of the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// GTK 3 file filters match case-sensitively: "jpg" becomes "*.[jJ][pP][gG]".
std::string caseInsensitivePattern(const std::string& extension) {
  std::string pattern = "*.";
  // The character is unsigned because std::isalpha is undefined for negative values, which the
  // bytes of non-ASCII text can be. "mp4" gives "*.[mM][pP]4": digits pass through unchanged.
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // A wildcard character inside brackets stands for itself, so "a*" gives "*.[aA][*]" and not
      // a pattern matching every longer extension.
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

// Queues work for the default main context, the window's thread. It needs no window, so a worker may
// call it after the window has gone (the work then never runs).
void postToMainLoop(std::function<void()> work) {
  // The task lives on the heap until GLib removes the source; the destroy callback then frees it,
  // whether or not it has run.
  auto* task = new std::function<void()>(std::move(work));
  // G_PRIORITY_DEFAULT puts the task level with ordinary events. The usual, lower idle priority
  // would let it wait for as long as the loop stays busy.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Removing the source makes the task run once; G_SOURCE_CONTINUE would repeat it on each
        // turn of the loop.
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The running loop owns the default context, so this holds inside callbacks that gtk_main
// dispatches and is false on worker threads.
bool onMainThread() { return g_main_context_is_owner(g_main_context_default()); }

// One call from the page awaiting its reply. It is answered once, on the main thread; should every
// holder drop it unanswered (a service that failed to reply), the page still gets a refusal, and the
// WebKit objects are released on the main thread whichever thread let go last.
class PendingReply {
 public:
  // Takes its own references, because the signal lends both objects just for the duration of the
  // handler, while a service may answer much later.
  PendingReply(JSCContext* context, WebKitScriptMessageReply* reply)
      : context_(JSC_CONTEXT(g_object_ref(context))), reply_(webkit_script_message_reply_ref(reply)) {}
  // A copy would release the same two references a second time; holders share one object through a
  // shared_ptr instead.
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    // The members are copied to locals so that the lambda does not capture this: when it is
    // posted, it runs after the object is gone.
    JSCContext* context = context_;
    WebKitScriptMessageReply* reply = reply_;
    bool answered = answered_;
    auto release = [context, reply, answered] {
      if (!answered) send(context, reply, BridgeReply::failure("The host dropped this call"));
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (onMainThread()) {
      release();
    } else {
      postToMainLoop(release);
    }
  }

  // Answers the page; later answers are ignored. Called on the main thread only.
  void answer(const BridgeReply& result) {
    if (answered_) return;
    answered_ = true;
    send(context_, reply_, result);
  }

  // Static, so that the destructor's posted release can call it without an object. The reply
  // crosses to the page as one encoded string, and the page's side has to parse it.
  static void send(JSCContext* context, WebKitScriptMessageReply* reply, const BridgeReply& result) {
    std::string encoded = result.encode();
    JSCValue* text = jsc_value_new_string(context, encoded.c_str());
    webkit_script_message_reply_return_value(reply, text);
    g_object_unref(text);
  }

 private:
  JSCContext* context_;
  WebKitScriptMessageReply* reply_;
  // Needs no lock: answer() writes it on the main thread, and the destructor reads it once no
  // other holder is left.
  bool answered_ = false;
};

// The signal and scheme callbacks get this object as their raw data pointer, so it must outlive
// the event loop. run() fills in the state, createMainWindow() adds the window, and onDestroy()
// clears the window pointers again and ends the loop. Apart from the import threads, which share
// imports_, the members belong to the main thread.
class GtkShell final : public DesktopShell {
 public:
  std::optional<int> run(const AppConfig& config, const BridgeRouter& router, std::function<void()> onReady) override;
  bool setWindowTitle(std::string_view label, const std::string& title) override;

  void openFileDialog(const FileDialogRequest& request, std::function<void(std::vector<std::string>)> done) override;
  void setTitle(const std::string& title) override;
  void closeWindow() override;
  // Read by onDeleteEvent. A newly committed document or a crashed page resets it, so the page
  // must ask again after each load.
  void holdCloseRequests(bool hold) override { holdClose_ = hold; }
  void exitProcess(int code) override;
  MainThreadQueue mainThreadQueue() const override { return postToMainLoop; }
  Imports& imports() override { return *imports_; }

 private:
  WebKitWebView* createMainWindow();
  void serveImport(WebKitURISchemeRequest* request);

  static void serveApp(WebKitURISchemeRequest* request, gpointer self);
  static void serveFile(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  static void onViewClose(WebKitWebView*, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer self);

  // Borrowed from the arguments of run(), so both objects must live until run() returns. They are
  // null before it, and the callbacks use them without a check.
  const AppConfig* config_ = nullptr;
  const BridgeRouter* router_ = nullptr;
  std::function<void()> onReady_;
  // The context and the content manager are references owned here and dropped at the end of run().
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // Window and view are plain pointers into GTK's widget tree. onDestroy sets both to null, so
  // null means that there is no window yet or no longer.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Stays true after the window has gone, unlike window_, which is why it can refuse a second
  // window.
  bool windowCreated_ = false;
  bool holdClose_ = false;
  // What run() returns; closing the window without exitProcess leaves it at 0.
  int exitCode_ = 0;
  // Shared with the threads that read pieces, which may outlive the window.
  std::shared_ptr<Imports> imports_ =
      std::make_shared<Imports>([](const std::filesystem::path& folder) { return readableFolders().allows(folder); });
};

GtkShell* self(gpointer data) { return static_cast<GtkShell*>(data); }

// Sets up storage, schemes, bridge script and message handler before any page loads, then blocks
// in the GTK loop. Normally the window is created here; under automation the loop starts without
// one and onCreateWebView creates it when the session asks.
std::optional<int> GtkShell::run(const AppConfig& config, const BridgeRouter& router, std::function<void()> onReady) {
  config_ = &config;
  router_ = &router;
  onReady_ = std::move(onReady);
  // Unlike gtk_init, this returns when no display can be opened instead of ending the process. The
  // empty result makes runDesktopApp print its fatal message and return 1.
  if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;
  g_set_prgname("orivex-studio");
  g_set_application_name(config.productName.c_str());

  WebKitWebsiteDataManager* data = nullptr;
  if (config.automation) {
    // An ephemeral manager writes no website data to disk, so an automated session neither sees
    // nor changes the user's stored data.
    data = webkit_website_data_manager_new_ephemeral();
  } else {
    std::error_code ignored;
    // The error_code overload does not throw; if the folders cannot be made, the start goes on.
    std::filesystem::create_directories(config.webDataDir, ignored);
    data = webkit_website_data_manager_new("base-data-directory", config.webDataDir.c_str(), "base-cache-directory",
                                           config.webCacheDir.c_str(), nullptr);
  }
  context_ = webkit_web_context_new_with_website_data_manager(data);
  // The context holds its own reference to the data manager.
  g_object_unref(data);

  std::string appScheme(kAppScheme), fileScheme(kFileScheme);
  webkit_web_context_register_uri_scheme(context_, appScheme.c_str(), serveApp, this, nullptr);
  webkit_web_context_register_uri_scheme(context_, fileScheme.c_str(), serveFile, this, nullptr);
  // Secure schemes keep the pages from being treated as insecure content. CORS-enabled schemes let
  // fetch() cross from one scheme to the other, where the Access-Control-Allow-Origin header then
  // decides.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, appScheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, fileScheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, appScheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, fileScheme.c_str());

  content_ = webkit_user_content_manager_new();
  // The key has to come from the same router that onScriptMessage and serveImport consult, or
  // every call of the page would be refused.
  std::string script = bridgeScript(router.callerKey());
  WebKitUserScript* userScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, userScript);
  webkit_user_script_unref(userScript);
  std::string channel(kBridgeChannel);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, channel.c_str(), nullptr);
  // The part after "::" is the signal's detail and limits the handler to this channel:
  // "script-message-with-reply-received::orivex".
  std::string signal = "script-message-with-reply-received::" + channel;
  g_signal_connect(content_, signal.c_str(), G_CALLBACK(onScriptMessage), this);

  if (config.automation) {
    // WebKitWebDriver starts a session and asks for the session's web view.
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(onAutomationStarted), this);
  } else {
    createMainWindow();
  }

  // Returns after gtk_main_quit, which onDestroy calls when the window goes and exitProcess when
  // there is none.
  gtk_main();

  // Threads still handling a piece hold their own share of the Imports object, so it stays valid
  // for them even once the shell is gone.
  imports_->close();
  if (window_ != nullptr) gtk_widget_destroy(window_);
  g_clear_object(&content_);
  g_clear_object(&context_);
  return exitCode_;
}

// Builds the view and its window, connects the signals and starts the first load. It needs
// config_, context_ and content_, so run() must have set them. The caller gets a borrowed pointer.
WebKitWebView* GtkShell::createMainWindow() {
  const WindowConfig& settings = config_->window;
  // These three properties can be set at construction alone, hence g_object_new with a property
  // list instead of setters afterwards.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                                       "is-controlled-by-automation", config_->automation ? TRUE : FALSE, nullptr));
  WebKitSettings* web = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_webgl(web, TRUE);
  // Scripts cannot open windows unasked. onDecidePolicy ignores requests for new windows, and
  // onCreate returns null for any that still get that far.
  webkit_settings_set_javascript_can_open_windows_automatically(web, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(web, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(web, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(web, FALSE);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_role(GTK_WINDOW(window_), settings.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window_), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), settings.width, settings.height);
  GdkGeometry limits{};
  limits.min_width = settings.minWidth;
  limits.min_height = settings.minHeight;
  // GDK_HINT_MIN_SIZE makes GTK read just the two minimum fields; the zeros in the rest of the
  // structure set no limits.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
  // The container takes over the view's floating reference, so destroying the window also lets go
  // of the view.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "close", G_CALLBACK(onViewClose), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);

  // Loaded after the handlers are connected, so that the first navigation already passes through
  // onDecidePolicy and onLoadChanged.
  webkit_web_view_load_uri(view_, startPageAddress(settings.startPage).c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  windowCreated_ = true;
  // The callback is moved out and cleared so that it runs once. Posting it defers it to the loop,
  // which in a normal start is not running yet at this point.
  if (onReady_) {
    std::function<void()> ready = std::move(onReady_);
    onReady_ = nullptr;
    postToMainLoop(std::move(ready));
  }
  return view_;
}

// The test for null comes first for a reason: config_ is null until run() sets it, and a window
// exists only after that.
bool GtkShell::setWindowTitle(std::string_view label, const std::string& title) {
  if (window_ == nullptr || label != config_->window.label) return false;
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  return true;
}

void GtkShell::setTitle(const std::string& title) {
  if (window_ != nullptr) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

// Closing is asked for from inside WebKit's own signals (a page's call, the view's close request):
// the window and its web view go once those have returned, from the main loop, never under WebKit's
// feet. The shell outlives the loop, and nothing runs the loop after run() returns.
void GtkShell::closeWindow() {
  // window_ is tested when the work runs, not when it is queued: of two queued closes, the second
  // finds null and does nothing. gtk_widget_destroy sends no delete-event, so a page that holds
  // close requests can still close the window this way.
  postToMainLoop([this] {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  });
}

// The code is stored at once, while the end is posted so that the calling handler can return
// first. Destroying the window leads through onDestroy to gtk_main_quit, and run() then returns
// the code.
void GtkShell::exitProcess(int code) {
  exitCode_ = code;
  postToMainLoop([this] {
    if (window_ != nullptr) {
      gtk_widget_destroy(window_);
    } else {
      gtk_main_quit();
    }
  });
}

// Carries the callback through the C signal's data pointer. The response handler deletes it, so
// the dialog must answer no more than once.
struct DialogCall {
  std::function<void(std::vector<std::string>)> done;
};

// Returns at once; `done` runs later on the main thread with the chosen paths, or with an empty
// list if the user cancels.
void GtkShell::openFileDialog(const FileDialogRequest& request, std::function<void(std::vector<std::string>)> done) {
  // A folder is chosen in the mode that also takes a typed name: an existing folder is accepted as it is,
  // a new name is created as a folder (the select-folder mode only accepts folders that already exist).
  GtkFileChooserAction action = request.folder ? GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = request.title.empty() ? (request.folder ? "Choose a folder" : "Open a file") : request.title;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), window_ != nullptr ? GTK_WINDOW(window_) : nullptr, action, "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // Folder requests stay single even when `multiple` is set, and the filters below are skipped for
  // them.
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), request.multiple && !request.folder);
  if (!request.folder) {
    for (const FileFilter& filter : request.filters) {
      GtkFileFilter* gtkFilter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
      for (const std::string& extension : filter.extensions) {
        gtk_file_filter_add_pattern(gtkFilter, caseInsensitivePattern(extension).c_str());
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtkFilter);
    }
  }
  auto* call = new DialogCall{std::move(done)};
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
                     auto* call = static_cast<DialogCall*>(data);
                     std::vector<std::string> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
                       for (GSList* file = files; file != nullptr; file = file->next) {
                         paths.emplace_back(static_cast<const char*>(file->data));
                       }
                       // The list and each name in it belong to the caller, so both are freed once
                       // the names are copied.
                       g_slist_free_full(files, g_free);
                     }
                     call->done(std::move(paths));
                     delete call;
                     // A native dialog is not a widget and no window owns it. This drops the
                     // reference from gtk_file_chooser_native_new, after the last use of the
                     // dialog.
                     g_object_unref(native);
                   }),
                   call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Answers the application scheme: import addresses go to serveImport, other addresses under the
// application's origin to the embedded resources, and the rest get 404.
void GtkShell::serveApp(WebKitURISchemeRequest* request, gpointer data) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A string_view must not be built from a null pointer, so a missing address becomes an empty
  // one.
  std::string_view address(uri != nullptr ? uri : "");
  if (isImportAddress(address)) {
    self(data)->serveImport(request);
    return;
  }
  // An address shorter than the origin is harmless here: substr yields what there is, and the
  // comparison fails.
  if (!isAppAddress(address) || address.substr(0, kAppOrigin.size()) != kAppOrigin) {
    respondWithText(request, 404, "Not Found", "text/plain; charset=utf-8", "Not found\n", false);
    return;
  }
  std::optional<ServedResource> served = self(data)->config_->resources->serve(requestPathOf(address));
  if (!served) {
    respondWithText(request, 500, "Internal Server Error", "text/plain; charset=utf-8",
                    "The embedded file is damaged\n", false);
    return;
  }
  // A tours origin given to runDesktopApp takes effect for the page through this policy.
  respondWithText(request, 200, "OK", served->mimeType, served->body, false,
                  editorContentSecurityPolicy(self(data)->config_->toursOrigin));
}

// An import answers like a bridge call, {"ok": …}, once the file is stored or refused.
void answerImport(WebKitURISchemeRequest* request, const BridgeReply& reply) {
  // The status is 200 even for a refusal, so the page has to read the outcome from the body.
  respondWithText(request, 200, "OK", "application/json; charset=utf-8", reply.encode(), false);
}

BridgeReply writeImportPiece(RunningImports& imports, const StreamedImportPiece& piece, GInputStream* body);

// Only the editor's own page in the main view, with the bridge's caller key, may import; each piece
// is read and written on a thread of its own while the window goes on.
void GtkShell::serveImport(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers != nullptr ? soup_message_headers_get_one(headers, std::string(kCallerKeyHeader).c_str()) : nullptr;
  const char* page = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  // Without a view, both sides of the first comparison could be null; the test of `page` rules
  // that case out.
  const bool fromEditor = webkit_uri_scheme_request_get_web_view(request) == view_ && page != nullptr && isAppPage(page);
  // A request from elsewhere has its key replaced by an empty one, so the comparison with the
  // router's key covers both conditions.
  Expected<StreamedImportPiece> piece = importPieceOf(method != nullptr ? method : "", webkit_uri_scheme_request_get_uri(request),
                                                      fromEditor && key != nullptr ? key : "", router_->callerKey());
  if (!piece) {
    answerImport(request, BridgeReply::failure(piece.error()));
    return;
  }
  // The returned stream is owned by this code and may be null when the request has no body; the
  // worker releases it after reading.
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // Keeps the request alive beyond this handler. The posted work below drops the reference after
  // answering.
  g_object_ref(request);
  // The thread is detached, so it captures the shared Imports object and not the shell, which
  // could be gone before the piece is written.
  std::thread([imports = imports_, piece = std::move(piece).value(), body, request] {
    BridgeReply reply = writeImportPiece(imports->pieces, piece, body);
    if (body != nullptr) g_object_unref(body);
    // WebKit requests may be answered on the main thread only, so the worker hands the finished
    // reply back to the loop.
    postToMainLoop([request, reply = std::move(reply)] {
      answerImport(request, reply);
      g_object_unref(request);
    });
  }).detach();
}

// Reads one piece's bytes (at most kMaxImportPiece) and hands them to the running imports.
BridgeReply writeImportPiece(RunningImports& imports, const StreamedImportPiece& piece, GInputStream* body) {
  // The one extra byte reveals an oversized piece: exactly kMaxImportPiece bytes pass, while one
  // more makes `got` exceed the limit, without reading the rest.
  std::string bytes(kMaxImportPiece + 1, '\0');
  gsize got = 0;
  GError* error = nullptr;
  // Reads until the buffer is full or the stream ends, so a short count means the end of the data.
  // With no body, `got` stays 0 and an empty piece goes on to write().
  if (body != nullptr && !g_input_stream_read_all(body, bytes.data(), bytes.size(), &got, nullptr, &error)) {
    std::string text = error != nullptr ? error->message : "The file could not be read";
    g_clear_error(&error);
    // The import is cancelled before the failure is reported, since its data would lack this
    // piece.
    imports.cancel(piece.id);
    return BridgeReply::failure(CommandError::filesystem(text).displayText());
  }
  if (got > kMaxImportPiece) {
    imports.cancel(piece.id);
    return BridgeReply::failure("A piece of the imported file is too large");
  }
  // The view covers the bytes received, not the zero-filled rest of the buffer, and is valid just
  // until this function returns.
  Result<Json> written = imports.write(piece, std::string_view(bytes.data(), got));
  if (!written) return BridgeReply::failure(written.error().displayText());
  return BridgeReply::success(std::move(written).value());
}

// Answers the file scheme, for whole files and for byte ranges. It resolves and checks the path,
// opens the file, settles the range, and then sends either the file's own stream or a block read
// into memory. Refusals carry the cross-origin header too, so that the page can read their status.
void GtkShell::serveFile(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<std::filesystem::path> path = filePathOfFileAddress(uri != nullptr ? uri : "");
  std::error_code error;
  // The checks and the later opening use this resolved path, not the one asked for, so a link
  // cannot be judged by its own location. `error` must be tested before is_regular_file, which
  // overwrites it.
  std::filesystem::path file = path ? std::filesystem::canonical(*path, error) : std::filesystem::path();
  // Only regular files inside the folders the host made readable, after resolving every link.
  if (!path || error || !std::filesystem::is_regular_file(file, error) || !readableFolders().allows(file)) {
    respondWithText(request, 403, "Forbidden", "text/plain; charset=utf-8",
                    "This file is outside the folders the studio may read\n", true);
    return;
  }
  // A failure here sets `error`, which skips the opening below and ends in the 404 answer.
  const std::uint64_t size = std::filesystem::file_size(file, error);
  GFile* gfile = g_file_new_for_path(file.c_str());
  GFileInputStream* stream = error ? nullptr : g_file_read(gfile, nullptr, nullptr);
  g_object_unref(gfile);
  if (stream == nullptr) {
    respondWithText(request, 404, "Not Found", "text/plain; charset=utf-8", "The file cannot be read\n", true);
    return;
  }

  // Media elements ask for byte ranges to start playing in the middle of a file.
  SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
  const char* rangeHeader = asked != nullptr ? soup_message_headers_get_one(asked, "Range") : nullptr;
  bool unsatisfiable = false;
  ByteRange range{};
  bool ranged = false;
  if (rangeHeader != nullptr) {
    // A header that yields no range and is not unsatisfiable is ignored: the whole file goes out
    // with status 200.
    std::optional<ByteRange> asked = parseByteRange(rangeHeader, size, unsatisfiable);
    ranged = asked.has_value();
    if (ranged) range = *asked;
  }
  if (unsatisfiable) {
    g_object_unref(stream);
    respondWithText(request, 416, "Range Not Satisfiable", "text/plain; charset=utf-8", "", true);
    return;
  }
  GInputStream* body = G_INPUT_STREAM(stream);
  std::uint64_t length = size;
  if (ranged) {
    // A bounded range is read ahead (at most 16 MiB; the answer's Content-Range says what was sent);
    // an open one streams the rest of the file.
    constexpr std::uint64_t kMaxChunk = 16 << 20;
    // Both ends of a range are inclusive, hence the + 1. Asking for bytes 0 to 52428799 of a
    // 104857600-byte file cuts `last` to 16777215, which makes a length of 16777216. A range that
    // reaches the last byte of the file is not cut.
    if (range.last - range.first + 1 > kMaxChunk && range.last + 1 < size) range.last = range.first + kMaxChunk - 1;
    length = range.last - range.first + 1;
    if (!g_seekable_seek(G_SEEKABLE(stream), static_cast<goffset>(range.first), G_SEEK_SET, nullptr, nullptr)) {
      g_object_unref(stream);
      respondWithText(request, 404, "Not Found", "text/plain; charset=utf-8", "The file cannot be read\n", true);
      return;
    }
    // A range that ends before the file does needs a body that ends there too. The file's stream
    // would run on to the end of the file, so the part is copied into a memory stream.
    if (range.last + 1 < size) {
      std::string chunk(length, '\0');
      gsize read = 0;
      g_input_stream_read_all(body, chunk.data(), chunk.size(), &read, nullptr, nullptr);
      // The file may have shrunk since its size was taken. Length and range follow the bytes
      // really read: from first 100, a read of 50 bytes gives last 149.
      chunk.resize(read);
      length = read;
      range.last = range.first + (read == 0 ? 0 : read - 1);
      g_object_unref(stream);
      GBytes* bytes = g_bytes_new(chunk.data(), chunk.size());
      body = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
    } else {
      // `body` and `stream` are the same object under two types. Taking one reference and dropping
      // the other leaves a single one in `body`, so the release at the end suits every branch.
      g_object_ref(body);
      g_object_unref(stream);
    }
  } else {
    g_object_ref(body);
    g_object_unref(stream);
  }

  std::string mimeType = mimeTypeForPath(file.string());
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, static_cast<gint64>(length));
  if (ranged) {
    webkit_uri_scheme_response_set_status(response, 206, "Partial Content");
  } else {
    webkit_uri_scheme_response_set_status(response, 200, "OK");
  }
  webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", mimeType.c_str());
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
  // Without this, a later request could be answered from the cache with the old content of a file
  // that has since changed.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
  // Across origins, scripts see just a few basic response headers; these two must be named for the
  // page to read them.
  soup_message_headers_replace(headers, "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges");
  if (ranged) {
    // For the cut range above this gives "bytes 0-16777215/104857600", which tells the reader
    // where to continue.
    std::string contentRange = "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                               std::to_string(size);
    soup_message_headers_replace(headers, "Content-Range", contentRange.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(body);
}

// Returning TRUE tells WebKit that the message is handled, although the reply may come later,
// through PendingReply.
gboolean GtkShell::onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer data) {
  GtkShell* shell = self(data);
  // Created before the checks, so that each way out of this handler leaves the page with an
  // answer.
  auto pending = std::make_shared<PendingReply>(jsc_value_get_context(value), reply);
  // Only a page of the application's own origin in the main frame may call the host; the router also
  // checks the caller key only that page's bridge script holds.
  const char* current = shell->view_ != nullptr ? webkit_web_view_get_uri(shell->view_) : nullptr;
  if (current == nullptr || !isAppPage(current) || !jsc_value_is_string(value)) {
    pending->answer(BridgeReply::failure(std::string(kRefusedCaller)));
    return TRUE;
  }
  // The returned text is a fresh allocation; it is copied and freed before the router runs.
  gchar* text = jsc_value_to_string(value);
  std::string message = text != nullptr ? text : "";
  g_free(text);
  // The callback shares ownership of the pending reply. If a service destroys the callback without
  // calling it, the last share goes and the destructor sends the refusal.
  shell->router_->handle(message, [pending](BridgeReply result) {
    // Services answer on the main thread; one that does not is brought there.
    if (onMainThread()) {
      pending->answer(result);
    } else {
      postToMainLoop([pending, result = std::move(result)] { pending->answer(result); });
    }
  });
  return TRUE;
}

// TRUE means that the decision was made here. FALSE leaves it to WebKit's default handling, as for
// responses and for navigations within the application.
gboolean GtkShell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) {
  // Covers links that ask for a new window, such as those with target="_blank"; nothing opens for
  // them.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || !isAppAddress(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// A page's window.close() arrives here. It goes straight to closeWindow and does not consult
// holdClose_.
void GtkShell::onViewClose(WebKitWebView*, gpointer data) { self(data)->closeWindow(); }

// A new document starts without close handlers: until it registers one, the close button closes.
void GtkShell::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // The flag is cleared at commit and not at the start of the load: until then the old document is
  // still in place, and its handlers still count.
  if (event == WEBKIT_LOAD_COMMITTED) self(data)->holdClose_ = false;
}

// A crashed page can no longer answer close requests; start it again.
void GtkShell::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
  GtkShell* shell = self(data);
  shell->holdClose_ = false;
  if (shell->view_ == view) webkit_web_view_reload(view);
}

// FALSE lets GTK go on to destroy the window, which leads to onDestroy; TRUE keeps it open.
gboolean GtkShell::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  GtkShell* shell = self(data);
  if (!shell->holdClose_ || shell->view_ == nullptr) return FALSE;
  // The page decides: it closes the window or exits the process itself.
  std::string script = "window.dispatchEvent(new Event('" + std::string(kCloseRequestedEvent) + "'));";
  // The script runs asynchronously and its result is not awaited. The window stays open until the
  // page calls back through the bridge.
  webkit_web_view_evaluate_javascript(shell->view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

// The pointers are cleared first, so that callbacks and posted work that still run find no window.
void GtkShell::onDestroy(GtkWidget*, gpointer data) {
  GtkShell* shell = self(data);
  shell->window_ = nullptr;
  shell->view_ = nullptr;
  gtk_main_quit();
}

// Describes the program to the WebDriver session and then waits for its request for a view; no
// window is created here.
void GtkShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "orivex-studio");
  // The identity's "major.minor.micro" version.
  std::string_view version = identity::kVersion;
  // Each turn takes the text before the next dot: "1.4.2" gives 1, 4 and 2. With "2.1" the text
  // runs out, and an empty string parses as 0, so the last part stays 0.
  guint64 parts[3] = {0, 0, 0};
  for (guint64& part : parts) {
    std::size_t dot = version.find('.');
    part = g_ascii_strtoull(std::string(version.substr(0, dot)).c_str(), nullptr, 10);
    version = dot == std::string_view::npos ? std::string_view() : version.substr(dot + 1);
  }
  webkit_application_info_set_version(info, static_cast<guint64>(parts[0]), static_cast<guint64>(parts[1]),
                                      static_cast<guint64>(parts[2]));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), data);
}

// Returns the new view to the session, which then drives it. The null for a repeated request also
// applies after the window has been closed.
WebKitWebView* GtkShell::onCreateWebView(WebKitAutomationSession*, gpointer data) {
  GtkShell* shell = self(data);
  // There is one main window; a session gets it once.
  if (shell->windowCreated_) return nullptr;
  return shell->createMainWindow();
}

}  // namespace

std::unique_ptr<DesktopShell> makeDesktopShell() { return std::make_unique<GtkShell>(); }

}  // namespace orivex::shell
