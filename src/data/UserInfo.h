#pragma once
// One participant of a match: display name, avatar and ship skin. The identifiers are positions in the
// packaged catalogues. A new record has no name and both identifiers 0.
#include <string>

namespace Kelvast {

struct UserInfo {
    std::string Name;
    int AvatarID = 0;
    int AvatarShipID = 0;

    UserInfo() {}
    UserInfo(std::string name, int avatarId, int shipId) : Name(std::move(name)), AvatarID(avatarId), AvatarShipID(shipId) {}
    bool operator==(const UserInfo&) const = default;
};

}  // namespace Kelvast
