/*
 * Implements CredentialStore over libsecret, with every call finishing asynchronously in a
 * callback. Each request's state goes to libsecret as raw user data, and each completion handler
 * takes it back into a unique_ptr. A handler that starts a further step releases the state again,
 * so only one place owns it at a time. set and remove use the simple password API with one "name"
 * attribute. get chains service lookup, a search by name, an optional unlock and a schema-bound
 * search that reads the first match. Every failure becomes a CredentialResult with ok false and a
 * message.
 */
#include "secret_store.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace mentorvale::shell {

namespace {

const SecretSchema* credential_schema() {
    // Static, so the pointer handed to the asynchronous calls stays valid until they finish; the
    // nullptr-named entry ends the attribute list.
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

// Takes ownership of the error and frees it; an error reading "X" gives "The desktop credential
// store is not available: X", and a missing message gives "unknown error".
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

// A lookup that never reads a locked keyring as "no token". A locked keyring shows only hashed
// attributes (not the schema), so the search goes by the name alone; locked matches are unlocked
// through the Secret Service (the desktop asks for the keyring's password once), and only then is
// each match checked for this application's schema and read. A keyring that stays locked is a
// failure, not an absence.
struct PendingLookup {
    CredentialStore::Callback done;
    std::string name;
    // The reference from secret_service_get_finish; every later step reads it, and the destructor
    // drops it.
    SecretService* service = nullptr;
    GList* items = nullptr;  // owned references
    ~PendingLookup() {
        g_list_free_full(items, g_object_unref);
        if (service != nullptr) {
            g_object_unref(service);
        }
    }
};

CredentialResult locked_failure() {
    CredentialResult result;
    result.ok = false;
    result.error = "The desktop credential store is locked.";
    return result;
}

// Only the first match is read. A search that found nothing leaves outcome default-constructed,
// the same value set and remove report on success. A match whose secret cannot be read counts as
// locked, and a null text becomes an empty string.
void on_ours(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingLookup> pending(static_cast<PendingLookup*>(data));
    GError* error = nullptr;
    GList* ours = secret_service_search_finish(pending->service, result, &error);
    if (error != nullptr) {
        pending->done(failure(error));
        return;
    }
    CredentialResult outcome;
    if (ours != nullptr) {
        SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(ours->data));
        if (value == nullptr) {
            outcome = locked_failure();
        } else {
            const gchar* text = secret_value_get_text(value);
            outcome.value = std::string(text != nullptr ? text : "");
            secret_value_unref(value);
        }
        g_list_free_full(ours, g_object_unref);
    }
    pending->done(std::move(outcome));
}

// With nothing of the name locked any more, this application's own entry is searched by its
// schema and read.
void read_ours(std::unique_ptr<PendingLookup> pending) {
    GHashTable* attributes =
        secret_attributes_build(credential_schema(), "name", pending->name.c_str(), nullptr);
    // Read before the call because pending.release() empties the pointer, and the order in which
    // arguments are evaluated is unspecified.
    SecretService* service = pending->service;
    secret_service_search(service, credential_schema(), attributes, SECRET_SEARCH_LOAD_SECRETS,
                          nullptr, on_ours, pending.release());
    g_hash_table_unref(attributes);
}

// Any one item unlocked is enough to go on; an error or an empty list ends in the locked failure.
void on_unlocked(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingLookup> pending(static_cast<PendingLookup*>(data));
    GError* error = nullptr;
    GList* unlocked = nullptr;
    secret_service_unlock_finish(pending->service, result, &unlocked, &error);
    const bool any = unlocked != nullptr;
    g_list_free_full(unlocked, g_object_unref);
    if (error != nullptr || !any) {
        // Dismissed, or no prompt could be shown.
        g_clear_error(&error);
        pending->done(locked_failure());
        return;
    }
    read_ours(std::move(pending));
}

void on_search(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingLookup> pending(static_cast<PendingLookup*>(data));
    GError* error = nullptr;
    // Kept in pending so the destructor frees the items on every path, including after the unlock
    // below.
    pending->items = secret_service_search_finish(pending->service, result, &error);
    if (error != nullptr) {
        pending->done(failure(error));
        return;
    }
    GList* locked = nullptr;
    for (GList* at = pending->items; at != nullptr; at = at->next) {
        if (secret_item_get_locked(static_cast<SecretItem*>(at->data)) != FALSE) {
            // Borrowed pointers without their own references; they stay valid because
            // pending->items, which holds the references, travels on with the unlock.
            locked = g_list_append(locked, at->data);
        }
    }
    if (locked == nullptr) {
        read_ours(std::move(pending));
        return;
    }
    SecretService* service = pending->service;
    secret_service_unlock(service, locked, nullptr, on_unlocked, pending.release());
    // Frees only the list cells, not the items.
    g_list_free(locked);
}

void on_service(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingLookup> pending(static_cast<PendingLookup*>(data));
    GError* error = nullptr;
    pending->service = secret_service_get_finish(result, &error);
    if (error != nullptr) {
        pending->done(failure(error));
        return;
    }
    // The table has no free functions: the key is a literal and the value points into
    // pending->name, which lives as long as the heap-held pending.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<gchar*>("name"),
                        const_cast<gchar*>(pending->name.c_str()));
    SecretService* service = pending->service;
    // A null schema and SECRET_SEARCH_ALL let locked items and items of any schema match on the
    // name alone.
    secret_service_search(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, on_search,
                          pending.release());
    g_hash_table_unref(attributes);
}

void on_store(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    secret_password_store_finish(result, &error);
    // Only an error counts as failure; the boolean that the finish call returns is not consulted.
    pending->done(error != nullptr ? failure(error) : CredentialResult{});
}

void on_clear(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);
    // As in on_store, only an error fails; the finish call's return value is ignored.
    pending->done(error != nullptr ? failure(error) : CredentialResult{});
}

}  // namespace

void SecretStore::get(const std::string& name, Callback done) {
    // The name is copied into the lookup, so the caller's string need not outlive the request.
    secret_service_get(SECRET_SERVICE_NONE, nullptr, on_service,
                       new PendingLookup{std::move(done), name});
}

void SecretStore::set(const std::string& name, const std::string& value, Callback done) {
    // The label shown in the keyring is the name prefixed, e.g. "api" gives "Mentorvale api".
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
