// GTK 3 + WebKitGTK 4.1 window shell.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "../camera_gate.hpp"
#include "../launcher.hpp"
#include "../navigation_policy.hpp"
#include "capture_devices.hpp"
#include "render_device.hpp"
#include "secret_store.hpp"
#include "shell.hpp"

namespace mentorvale::shell {

namespace {

constexpr const char* kMessageHandler = "mentorvale";

// GObject references released at scope end.
template <typename T>
struct GUnref {
    void operator()(T* p) const {
        if (p != nullptr) {
            g_object_unref(p);
        }
    }
};
template <typename T>
using GRef = std::unique_ptr<T, GUnref<T>>;

struct GFreeString {
    void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeString>;

class GtkWindowQueries final : public WindowQueries {
  public:
    void attach(GtkWindow* window) { window_ = window; }

    std::string title() const override {
        const gchar* t = gtk_window_get_title(window_);
        return t != nullptr ? t : "";
    }
    WindowSize inner_size() const override {
        int w = 0;
        int h = 0;
        gtk_window_get_size(window_, &w, &h);
        return {w, h};
    }
    WindowSize outer_size() const override {
        const GdkRectangle r = frame();
        return {r.width, r.height};
    }
    WindowPosition position() const override {
        const GdkRectangle r = frame();
        return {r.x, r.y};
    }
    double scale_factor() const override {
        return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    }
    bool is_maximized() const override { return gtk_window_is_maximized(window_) != FALSE; }

  private:
    GdkRectangle frame() const {
        GdkRectangle r{0, 0, 0, 0};
        if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_))) {
            gdk_window_get_frame_extents(gdk, &r);
        }
        return r;
    }

    GtkWindow* window_ = nullptr;
};

// Everything one window needs while the event loop runs.
struct WindowState {
    const AppContext* context = nullptr;
    GtkWindowQueries queries;
    std::unique_ptr<PageChannel> channel;
    CameraGate* camera = nullptr;
    WebKitWebView* view = nullptr;
    std::string home;  // the page the window opens with
    GtkWidget* window = nullptr;
    guint close_deadline = 0;   // the timer that closes a window whose page has not closed
    bool page_leaving = false;  // the page is being unloaded for the window to close
};

// How long a page may take to close (its pagehide and unload) before the window goes anyway.
constexpr guint kPageCloseSeconds = 2;

std::string app_page_prefix() {
    return std::string(kAppOrigin) + "/";
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto* context = static_cast<const AppContext*>(data);
    const gchar* path = webkit_uri_scheme_request_get_path(request);
    const AssetEntry* entry = resolve_asset(*context->assets, path != nullptr ? path : "");
    std::optional<std::string> content;
    if (entry != nullptr) {
        content = read_asset(*context->assets, *entry);
    }
    if (!content) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                            entry == nullptr ? "No such file in the application"
                                                             : "The application file is damaged");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* owned = new std::string(std::move(*content));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        owned);
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    const std::string type(content_type_for(entry->key));
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean on_page_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    std::string body;
    if (jsc_value_is_string(value)) {
        GString_ text(jsc_value_to_string(value));
        body = text.get();
    }
    const gchar* uri = webkit_web_view_get_uri(state->view);
    const bool local_page = uri != nullptr && is_app_address(uri);

    webkit_script_message_reply_ref(reply);
    JSCContext* js = jsc_value_get_context(value);
    g_object_ref(js);
    Reply pending(
        [reply, js](CallOutcome outcome) {
            nlohmann::json answer = outcome.ok
                                        ? nlohmann::json{{"ok", true}, {"value", outcome.value}}
                                        : nlohmann::json{{"ok", false}, {"error", outcome.error}};
            const std::string text =
                answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            GRef<JSCValue> result(jsc_value_new_string(js, text.c_str()));
            webkit_script_message_reply_return_value(reply, result.get());
            webkit_script_message_reply_unref(reply);
            g_object_unref(js);
        },
        std::string(kDroppedCallText));
    state->channel->receive(body, local_page, std::move(pending));
    return TRUE;
}

// Navigations and new windows go by the navigation policy; responses get a second look, since
// only they say which frame a load is for. Everything else (downloads, content types) is the
// web view's own handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const gchar* uri =
            webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        const bool main_frame =
            webkit_response_policy_decision_is_main_frame_main_resource(response) != FALSE;
        if (decide_navigation({uri != nullptr ? uri : "", main_frame, false}) ==
            NavigationVerdict::allow) {
            return FALSE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (decide_navigation_in_any_frame(uri != nullptr ? uri : "", new_window) ==
        NavigationVerdict::allow) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

// A refused or unreachable outside address in the main frame leaves the application's page as
// it was, instead of the web view's error page taking its place.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer) {
    return decide_navigation({uri != nullptr ? uri : "", true, false}) == NavigationVerdict::allow
               ? FALSE
               : TRUE;
}

// Closing the window closes the page first, as a browser does: the page is unloaded (its
// pagehide runs: a duel is left, a quiz snapshot is kept) before the window goes. A page that does
// not go in time (a hung web process) does not keep the window open, and a second close is at once.
void close_window(WindowState* state) {
    if (state->close_deadline != 0) {
        g_source_remove(state->close_deadline);
        state->close_deadline = 0;
    }
    if (state->window != nullptr) {
        gtk_widget_destroy(state->window);
        state->window = nullptr;
    }
}

gboolean on_close_deadline(gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    state->close_deadline = 0;
    close_window(state);
    return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    if (state->close_deadline != 0) {
        return FALSE;
    }
    state->close_deadline = g_timeout_add_seconds(kPageCloseSeconds, on_close_deadline, state);
    webkit_web_view_try_close(state->view);
    return TRUE;
}

// The page agreed to close (its beforeunload ran); leaving it for a blank one runs its pagehide.
void on_page_closed(WebKitWebView* view, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    if (state->page_leaving) {
        return;
    }
    state->page_leaving = true;
    webkit_web_view_load_uri(view, "about:blank");
}

// about:blank and about:srcdoc have no response to refuse, and the web view does not say which
// frame asks for them; a main frame sent there is only seen once it has gone, and gets the
// application back.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    if (state->page_leaving) {
        if (event == WEBKIT_LOAD_FINISHED) {
            close_window(state);
        }
        return;
    }
    if (event != WEBKIT_LOAD_COMMITTED) {
        return;
    }
    state->camera->reset();
    const gchar* uri = webkit_web_view_get_uri(view);
    if (decide_navigation({uri != nullptr ? uri : "", true, false}) != NavigationVerdict::allow) {
        webkit_web_view_load_uri(view, state->home.c_str());
    }
}

// The camera, for the top frame of the application's page that has said it is about to ask, and
// video alone (camera_gate.hpp). Everything else the page may ask for (the microphone, the screen,
// device names, location, notifications, storage, the clipboard) is refused.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    bool allow = false;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const gchar* uri = webkit_web_view_get_uri(view);
        allow = state->camera->decide({
            .video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
            .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE,
            .display = webkit_user_media_permission_is_for_display_device(media) != FALSE,
            .app_page = uri != nullptr && is_app_address(uri),
        });
    }
    if (allow) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

// The page's alert, confirm and prompt boxes, drawn as the application's own dialogs: titled
// with the window's title instead of the web view's "JavaScript - <address>".
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        return FALSE;
    }
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
    const gchar* title = parent != nullptr ? gtk_window_get_title(parent) : nullptr;
    const bool asks = type != WEBKIT_SCRIPT_DIALOG_ALERT;
    GtkWidget* box = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        asks ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
        webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), title != nullptr ? title : "");
    if (asks) {
        gtk_dialog_add_button(GTK_DIALOG(box), "Cancel", GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_add_button(GTK_DIALOG(box), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    GtkWidget* entry = nullptr;
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(dialog));
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(box))), entry);
        gtk_widget_show(entry);
    }
    // Escape and closing the box answer as Cancel does.
    const bool confirmed = gtk_dialog_run(GTK_DIALOG(box)) == GTK_RESPONSE_OK;
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, confirmed ? TRUE : FALSE);
    } else if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && confirmed) {
        webkit_script_dialog_prompt_set_text(dialog, gtk_entry_get_text(GTK_ENTRY(entry)));
    }
    gtk_widget_destroy(box);
    return TRUE;
}

// The page's file inputs are answered by the window's own chooser, modal to the window. When it
// closes, the window is brought to the front and the web view takes the keyboard focus at once,
// with the chooser's own event time (which the window manager accepts as the student's doing), so
// that the next click goes to the page instead of to giving the window its focus back.
struct PendingChooser {
    WindowState* state;
    WebKitFileChooserRequest* request;  // a reference of its own
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        std::vector<const gchar*> names;
        for (GSList* item = chosen; item != nullptr; item = item->next) {
            names.push_back(static_cast<const gchar*>(item->data));
        }
        names.push_back(nullptr);
        if (names.size() > 1) {
            webkit_file_chooser_request_select_files(pending->request, names.data());
        } else {
            webkit_file_chooser_request_cancel(pending->request);
        }
        g_slist_free_full(chosen, g_free);
    } else {
        webkit_file_chooser_request_cancel(pending->request);
    }
    g_object_unref(pending->request);
    WindowState* state = pending->state;
    if (state->window != nullptr && !state->page_leaving) {
        gtk_window_present_with_time(GTK_WINDOW(state->window), gtk_get_current_event_time());
        gtk_widget_grab_focus(GTK_WIDGET(state->view));
    }
    g_object_unref(dialog);
}

gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    const bool many = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        many ? "Select Files" : "Select File", GTK_WINDOW(state->window),
        GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), many ? TRUE : FALSE);
    // The input's accept list ("application/pdf", "image/*").
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
        gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), filter);
    }
    auto* pending = new PendingChooser{state, request};
    g_object_ref(request);
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return TRUE;
}

// Whether the desktop asks for dark windows, by the same signs the web view reads for the page's
// prefers-color-scheme, so the view's first colour matches the page's own splash.
bool desktop_prefers_dark() {
    const char* forced = g_getenv("GTK_THEME");
    if (forced != nullptr && g_str_has_suffix(forced, ":dark")) {
        return true;
    }
    gboolean prefer_dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
                 "gtk-theme-name", &theme, nullptr);
    const bool dark_theme =
        theme != nullptr && (g_str_has_suffix(theme, "-dark") || g_str_has_suffix(theme, "-Dark"));
    g_free(theme);
    return prefer_dark != FALSE || dark_theme;
}

// The application's icon from the embedded set, for the window manager and task switchers.
void set_window_icon(GtkWindow* window, const AppContext& context) {
    const AssetEntry* entry = resolve_asset(*context.assets, "/favicon.ico");
    const std::optional<std::string> bytes =
        entry != nullptr ? read_asset(*context.assets, *entry) : std::nullopt;
    if (!bytes) {
        return;
    }
    GRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    const bool read =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes->data()),
                                bytes->size(), nullptr) != FALSE;
    if (gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE && read) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get())) {
            gtk_window_set_icon(window, icon);
        }
    }
}

// Blocks of 128 KiB and more that the web process frees (a canvas's pixels: some 4 MiB for each
// page of a document the reader draws) go back to the system at once. glibc otherwise raises its
// threshold for such blocks to the largest one freed, so the next canvases came from its heap,
// which kept them once freed: a few opens of the reader left some 17 MiB there for the rest of
// the session (bench/memory/). A fixed threshold also fixes the heap's trim threshold, at 128 KiB,
// and trimming the heap that often made the reader's opens some 10 ms slower (bench/library/): so
// the heap gives back only what passes 32 MiB free at its end. Values already in the environment
// stay.
void return_large_blocks_at_once() {
    g_setenv("MALLOC_MMAP_THRESHOLD_", "131072", FALSE);
    g_setenv("MALLOC_TRIM_THRESHOLD_", "33554432", FALSE);
}

GtkWidget* create_window(const AppContext& context, WindowState& state,
                         const CommandHandler& handler, CommandServices services) {
    state.camera = services.camera;
    const WindowConfig& config = context.window;
    // Asked before any web view touches the display's EGL.
    const bool software_gl = display_draws_in_software(gdk_display_get_default());
    GString_ data_dir(g_build_filename(g_get_user_data_dir(), context.identity.identifier.c_str(),
                                       "webview", nullptr));
    GString_ cache_dir(g_build_filename(g_get_user_cache_dir(), context.identity.identifier.c_str(),
                                        "webview", nullptr));
    GRef<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
    GRef<WebKitWebContext> web_context(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));

    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(web_context.get(), scheme.c_str(), serve_asset,
                                           const_cast<AppContext*>(&context), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    const std::string run_key = make_run_key();
    GRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
    const std::string script = page_interface_script(run_key, kMessageHandler);
    const std::string allowed = app_page_prefix() + "*";
    const gchar* allow_list[] = {allowed.c_str(), nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content.get(), user_script);
    webkit_user_script_unref(user_script);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content.get(), kMessageHandler, nullptr);
    const std::string signal =
        std::string("script-message-with-reply-received::") + kMessageHandler;
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_page_message), &state);

    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(),
                                "user-content-manager", content.get(), nullptr));
    state.view = WEBKIT_WEB_VIEW(view);
    WebKitSettings* settings = webkit_web_view_get_settings(state.view);
    // The camera step of notes to quiz (getUserMedia); each request is settled by
    // on_permission_request. Capture goes through GStreamer (v4l2 or PipeWire).
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mock_capture_devices(settings,
                                                    mock_capture_devices_wanted() ? TRUE : FALSE);
    // With a GL that draws on the CPU, every new kind of layer or texture the compositor meets
    // (an animated element, a fade, new text) costs a shader compiled first: a new screen's first
    // frame took 0.4 to 1.5 s. Painting without GL, as a browser does without a GPU, takes a frame.
    // The software GL's buffers also counted as the web process's own memory, and a long session
    // grew by some 20 MiB a walk through the screens without giving it back (bench/memory/).
    if (software_gl) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &state);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
    // No "create" handler: the web view then makes no window, and window.open() answers null.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
    // Until the page paints, the view shows the colour of the page's own splash: no white flash
    // in a dark desktop.
    const GdkRGBA first_colour = desktop_prefers_dark()
                                     ? GdkRGBA{11 / 255.0, 18 / 255.0, 32 / 255.0, 1}
                                     : GdkRGBA{1, 1, 1, 1};
    webkit_web_view_set_background_color(state.view, &first_colour);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    set_window_icon(GTK_WINDOW(window), context);
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable ? TRUE : FALSE);
    if (config.centred) {
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    state.window = window;
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &state);
    g_signal_connect(view, "close", G_CALLBACK(on_page_closed), &state);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), &state);

    state.context = &context;
    state.queries.attach(GTK_WINDOW(window));
    state.home = app_page_prefix() + config.page;
    state.channel = std::make_unique<PageChannel>(context, handler, std::move(services), run_key,
                                                  config.label, state.queries);

    webkit_web_view_load_uri(state.view, state.home.c_str());
    gtk_widget_show_all(window);
    return window;
}

}  // namespace

Builder::Builder()
    : handler_([](CommandRequest, const CommandServices&) { return false; }),
      setup_([] { return true; }) {}

Builder& Builder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

std::optional<std::string> Builder::run(const AppContext& context) {
    if (context.assets == nullptr) {
        return "the application has no asset set";
    }
    // Set while this is the only thread, and before the web process starts: it inherits it.
    return_large_blocks_at_once();
    if (!gtk_init_check(nullptr, nullptr)) {
        return "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
    }
    if (!setup_()) {
        return "the setup hook failed";
    }
    SecretStore credentials;
    OpenerRateLimit opener_limit;
    CameraGate camera;
    WindowState state;
    if (context.window.create_at_start) {
        create_window(context, state, handler_,
                      CommandServices{spawn_detached, &credentials, &opener_limit, &camera});
    }
    gtk_main();
    return std::nullopt;
}

}  // namespace mentorvale::shell
