/*
 * Paints the logged user into labels and an image, all in Refresh, which reads the controller anew
 * instead of keeping a copy of the user. Enabling, start, a colour change and both login events
 * lead there, so it must stay cheap to repeat.
 */
#include "services/social/FacebookAvatar.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "services/social/MFacebookController.h"

namespace services {

void FacebookAvatar::SetPlaceholderColours(engine::Color disc, engine::Color letter) {
    disc_ = disc;
    letter_ = letter;
    Refresh();
}

void FacebookAvatar::OnEnable() {
    Refresh();
}

void FacebookAvatar::Start() {
    if (MFacebookController* controller = MFacebookController::instance()) {
        auto refresh = [self = engine::MakeRef(this)] {
            if (FacebookAvatar* avatar = self.get()) avatar->Refresh();
        };
        successToken_ = controller->onLoginSuccess.Add(refresh);
        failedToken_ = controller->onLoginFailed.Add(refresh);
        subscribed_ = true;
    }
    Refresh();
}

void FacebookAvatar::OnDestroy() {
    MFacebookController* controller = MFacebookController::instance();
    if (!subscribed_ || controller == nullptr) return;
    controller->onLoginSuccess.Remove(successToken_);
    controller->onLoginFailed.Remove(failedToken_);
}

void FacebookAvatar::Refresh() {
    const MFacebookController* controller = MFacebookController::instance();
    // Points into the controller's optional, so it is good only within this call and must not be
    // stored.
    const FacebookUser* user =
        controller != nullptr && controller->loggedUser ? &*controller->loggedUser : nullptr;
    if (engine::Label* label = name.get()) {
        // Three cases: nobody logged in, a user whose profile has no name, and a named user.
        label->SetText(user == nullptr      ? loggedOutText
                       : user->name.empty() ? loggedInText
                                            : user->name);
    }
    if (engine::Label* label = detail.get())
        label->SetText(user == nullptr ? loggedOutDetail : loggedInDetail);
    engine::Image* picture = image.get();
    // The labels above are already updated, so an avatar without an image still works as a text
    // line.
    if (picture == nullptr) return;
    picture->gameObject().SetActive(user != nullptr);
    // Painted even while hidden, so nothing keeps the colours of an earlier theme.
    const bool placeholder = user == nullptr || user->avatar == nullptr;
    // Passing null drops the picture of an earlier user, which would otherwise stay under the
    // placeholder's letter.
    picture->SetPicture(user != nullptr ? user->avatar : nullptr);
    picture->SetColor(placeholder ? disc_ : engine::colors::kWhite);
    if (engine::Label* letter = initial.get()) {
        // A user named "anna" gives "A"; nobody logged in gives "?", on a letter whose image is
        // hidden.
        letter->SetText(AvatarInitial(user != nullptr ? user->name : ""));
        letter->SetColor(letter_);
        letter->SetEnabled(placeholder);
    }
}

}  // namespace services
