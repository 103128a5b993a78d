#include "secret_store.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace mentorvale::shell {

namespace {

const SecretSchema* credential_schema() {
    static const SecretSchema schema = {
        "com.mentorvale.desktop.Credential",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

CredentialResult failure(GError* error) {
    CredentialResult result;
    result.ok = false;
    result.error =
        std::string("The desktop credential store is not available: ") +
        (error != nullptr && error->message != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
    return result;
}

// Owns the callback while libsecret works; released in the completion handler.
struct Pending {
    CredentialStore::Callback done;
};

void on_lookup(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_finish(result, &error);
    if (error != nullptr) {
        pending->done(failure(error));
        return;
    }
    CredentialResult ok;
    if (secret != nullptr) {
        ok.value = std::string(secret);
        secret_password_free(secret);
    }
    pending->done(std::move(ok));
}

void on_store(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    secret_password_store_finish(result, &error);
    pending->done(error != nullptr ? failure(error) : CredentialResult{});
}

void on_clear(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);
    pending->done(error != nullptr ? failure(error) : CredentialResult{});
}

}  // namespace

void SecretStore::get(const std::string& name, Callback done) {
    secret_password_lookup(credential_schema(), nullptr, on_lookup, new Pending{std::move(done)},
                           "name", name.c_str(), nullptr);
}

void SecretStore::set(const std::string& name, const std::string& value, Callback done) {
    const std::string label = "Mentorvale " + name;
    secret_password_store(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                          value.c_str(), nullptr, on_store, new Pending{std::move(done)}, "name",
                          name.c_str(), nullptr);
}

void SecretStore::remove(const std::string& name, Callback done) {
    secret_password_clear(credential_schema(), nullptr, on_clear, new Pending{std::move(done)},
                          "name", name.c_str(), nullptr);
}

}  // namespace mentorvale::shell
