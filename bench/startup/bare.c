// The cheapest web view start: one window, one web view with the default context and settings,
// the beacon page handed over as a string, or an http address loaded as it is (the onboarding
// measure's front end, served by the driver). The baseline that the host is compared with.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s PAGE.html|http://ADDRESS\n", argv[0]);
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "bare: cannot open a display\n");
        return 1;
    }
    const gboolean address = g_str_has_prefix(argv[1], "http://");
    gchar* html = NULL;
    GError* error = NULL;
    if (!address && !g_file_get_contents(argv[1], &html, NULL, &error)) {
        fprintf(stderr, "bare: %s\n", error->message);
        g_error_free(error);
        return 1;
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    if (address) {
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    } else {
        // A base URI so that the page has an origin, as the host's page does.
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "http://localhost/");
        g_free(html);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
