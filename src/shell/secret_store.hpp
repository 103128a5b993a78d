#pragma once

#include "../commands.hpp"

namespace mentorvale::shell {

// The credentials in the desktop's Secret Service (through libsecret), answered on the main loop.
class SecretStore final : public CredentialStore {
  public:
    void get(const std::string& name, Callback done) override;
    void set(const std::string& name, const std::string& value, Callback done) override;
    void remove(const std::string& name, Callback done) override;
};

}  // namespace mentorvale::shell
