#include <string>

#include "blending/SmoothieView.h"
#include "data/ViewExtensions.h"
#include "platform/engine/Log.h"

namespace DefaultNamespace {

using Data::GameEvent;

void SmoothieMediator::Inject(Core::Injector& in) {
    ingredientSettings_ = in.Get<Data::IngredientSettings>();
    visualSettings_ = in.Get<::VisualSettings>();
    userData_ = in.Get<Data::UserData>();
    smoothieGoalController_ = in.Get<ISmoothieGoalController>();
    goalTextureStorage_ = in.Get<Data::GoalTextureStorage>();
    tutorialController_ = in.Get<ITutorialController>();
    storeConfig_ = in.Get<Data::StoreConfig>();
    colourAid_ = in.Get<Data::ColourAid>();
}

void SmoothieMediator::OnRegister() {
    self_ = std::make_shared<SmoothieMediator*>(this);
    view->SetTutorialState(false);
    UpdateDecoration(userData_->GlassId);

    // Everything the glass listens to; all of it is removed when the glass leaves.
    Connect(view->OnClick, this, &SmoothieMediator::OnSmoothieClick);
    Connect(view->OnUp, this, &SmoothieMediator::OnSmoothieUp);
    Connect(view->OnSpawned, this, &SmoothieMediator::OnSpawned);
    Connect(view->Destroyer()->OnEnter, this, &SmoothieMediator::OnDropDestroyed);
    Connect(view->OnDropLost, this, &SmoothieMediator::OnDropLost);
    Listen<GameEvent::IngredientClick>(this, &SmoothieMediator::OnIngredientClick);
    Listen<GameEvent::GoalsGenerated>(this, &SmoothieMediator::OnGoalsGenerated);
    Listen<GameEvent::ShowGlassMarks>(this, &SmoothieMediator::OnShowGlassMarks);
    Listen<GameEvent::LevelComplete>(this, &SmoothieMediator::OnLevelComplete);
    Listen<GameEvent::GlassUpdate>(this, &SmoothieMediator::OnGlassUpdate);
    Listen<GameEvent::GameStart>(this, &SmoothieMediator::OnGameStart);
    Listen<GameEvent::RightIngredientUpdate>(this, &SmoothieMediator::OnRightIngredientUpdate);
    view->SetJuicePattern(colourAid_->On());
    Connect(colourAid_->OnChange, this, &SmoothieMediator::OnColourAid);
}

void SmoothieMediator::OnColourAid(bool on) {
    view->SetJuicePattern(on);
    const auto& layers = smoothieGoalController_->ProgressConfigs();
    if (goalTextureStorage_->ProgressTexture && !layers.empty())
        view->UpdateJuice(layers, goalTextureStorage_->ProgressTexture);
}

void SmoothieMediator::OnRemove() {
    // A spawn routine still waiting on the counters finds nobody to ask from now on.
    if (self_) *self_ = nullptr;
    self_.reset();
}

// ---- Selecting and buying ----

void SmoothieMediator::OnIngredientClick(const Data::IngredientClick& click) {
    const Data::IngredientType type = click.IngredientType();
    Data::IngredientPtr ingredient = ingredientSettings_->GetIngredient(type);
    if (!ingredient) {
        Engine::Log::Error("No ingredient " + std::string(Data::IngredientName(type)) + " in the catalogue");
        return;
    }
    if (click.IsAvailable()) {
        dispatcher->Dispatch<GameEvent::Click>();
        dispatcher->Dispatch<GameEvent::IngredientChange>(ingredient);
        return;
    }
    const std::uint16_t price = ingredient->Price();
    if (userData_->CanAfford(price)) {
        userData_->OnIngredientBought(type, price);
        userData_->Save();
        dispatcher->Dispatch<GameEvent::IngredientBought>(type);
        return;
    }
    dispatcher->Dispatch<GameEvent::Click>();
    // Too dear: the cell shakes (and the phone buzzes) so the player sees why nothing happened.
    dispatcher->Dispatch<GameEvent::WrongIngredientUpdate>(type);
}

void SmoothieMediator::OnRightIngredientUpdate(Data::IngredientType type) {
    Data::IngredientPtr ingredient = ingredientSettings_->GetIngredient(type);
    if (!ingredient) {
        Engine::Log::Error("No ingredient " + std::string(Data::IngredientName(type)) + " in the catalogue");
        return;
    }
    const Data::IngredientPtr previous = currentIngredient_;
    currentIngredient_ = ingredient;
    ingredientChange_ = previous && previous->IngredientType() != ingredient->IngredientType();
    // Only the next press waits for the old colour's drops; later presses pour at once, even with
    // this ingredient's own drops still in the air.
    waitForOldDrops_ = ingredientChange_;
    view->StopAnimateIngredient();
    const auto& frames = currentIngredient_->Sprites();
    if (frames.empty())
        Engine::Log::Error("No frames for " + currentIngredient_->FrameSetName());
    else
        view->UpdateIngredient(frames.front());
    if (tutorialController_->IsInTutorial() && type == smoothieGoalController_->CurrentGoal())
        view->SetTutorialState(true);
}

// ---- Marks, decoration, showing ----

void SmoothieMediator::OnGoalsGenerated(const std::vector<Data::GoalConfig>& goals) {
    goalConfigs_ = goals;
    if (smoothieGoalController_->IsFreeHintLevel()) view->UpdateMarks(goalConfigs_);
}

void SmoothieMediator::OnShowGlassMarks() {
    view->UpdateMarks(goalConfigs_);
}

void SmoothieMediator::OnGlassUpdate(const std::string& glassId) {
    UpdateDecoration(glassId);
}

void SmoothieMediator::UpdateDecoration(const std::string& glassId) {
    // No glass chosen yet is the normal start: the glass goes undressed. A chosen glass that the
    // store cannot dress stays an error (the view reports it).
    if (glassId.empty()) {
        Engine::Log::Info("No glass chosen: no decoration");
        view->HideGlassDecoration();
        return;
    }
    const Data::Config* config = (*storeConfig_)[Data::StoreType::Glasses];
    const Data::StoreLot* lot = config ? (*config)[glassId] : nullptr;
    const std::string id = lot ? lot->Id() : std::string();
    Engine::SpritePtr sprite;
    if (config && config->MainSprites() && !id.empty()) sprite = (*config->MainSprites())[id];
    view->UpdateGlassDecoration(sprite, id);
}

void SmoothieMediator::OnGameStart(bool startsBySelf) {
    if (startsBySelf)
        view->Appear();
    else
        view->Show();
}

// ---- Pressing ----

void SmoothieMediator::OnSmoothieClick() {
    // A press before any ingredient is chosen is a player's try, not a fault: nothing pours.
    if (!currentIngredient_) return;
    view->StopAnimateIngredient();
    view->StartShacking(visualSettings_->IngredientShakeDelay());
    std::weak_ptr<SmoothieMediator*> self = self_;
    const bool waits = waitForOldDrops_;
    waitForOldDrops_ = false;
    view->ShowJuice(currentIngredient_->IngredientImage().JuiceColor(), visualSettings_->DropSpawnDelay(),
                    visualSettings_->SpeedIncreaseDelay(), currentIngredient_->IngredientType(),
                    [self, waits] {
                        auto alive = self.lock();
                        if (!alive || !*alive) return false;
                        const SmoothieMediator& m = **alive;
                        return m.allDestroyed_ == m.spawned_ || !waits;
                    });
    view->MashIngredient(currentIngredient_->Sprites(), visualSettings_->IngredientAnimationDelay());
    view->SetTutorialState(false);
    dispatcher->Dispatch<GameEvent::SmoothieClick>();
}

void SmoothieMediator::OnSmoothieUp() {
    view->StopShacking();
    view->RecoveryIngredient();
    view->StopJuice();
}

void SmoothieMediator::OnLevelComplete() {
    levelComplete_ = true;
    view->ShowFillCue(false);
    view->EnableOverflow();
    view->OnClick.Disconnect(this, &SmoothieMediator::OnSmoothieClick);
    OnSmoothieUp();
}

// ---- Drop accounting ----

void SmoothieMediator::OnSpawned() {
    ++spawned_;
}

void SmoothieMediator::OnDropDestroyed(Engine::Color color) {
    if (currentIngredient_ && color == currentIngredient_->IngredientImage().JuiceColor()) {
        ++destroyed_;
        const std::uint32_t every = visualSettings_->BlobDestroyedNotification();
        if (every > 0 && destroyed_ % every == 0 && !levelComplete_)
            dispatcher->Dispatch<GameEvent::BlobDestroyedNotification>();
        currentProgress_ = static_cast<float>(destroyed_) /
                           static_cast<float>(visualSettings_->BlobInGlass()) *
                           visualSettings_->JuiceMultiplier();
        // Once the level has ended the tracker no longer takes drops and the juice picture stays
        // as it was: the surface stays at the juice shown, and later drops vanish there.
        const bool shown = !levelComplete_;
        if (shown) view->UpdateDestroyerPosition(currentProgress_);
        dispatcher->Dispatch<GameEvent::JuiceSqueezed>(currentProgress_);
        // Painted once the tracker has taken the drop, so the picture shows the juice with it.
        if (shown) {
            const auto& layers = smoothieGoalController_->ProgressConfigs();
            Engine::TexturePtr juice = Data::ViewExtensions::Generate(layers, JUICE_WIDTH, JUICE_HEIGHT);
            goalTextureStorage_->ProgressTexture = juice;
            // The glass may show the layers finer than the shared picture's hundred rows.
            view->UpdateJuice(layers, juice);
            // Juice above the goal's top scores nothing, and the level goes on until the glass is
            // full: the rim says so.
            const auto& goals = smoothieGoalController_->GoalConfigs();
            if (!levelComplete_ && !goals.empty() && currentProgress_ > goals.back().Persent())
                view->ShowFillCue(true);
        }
    }
    CountGone();
}

void SmoothieMediator::OnDropLost() {
    CountGone();
}

void SmoothieMediator::CountGone() {
    ++allDestroyed_;
    if (allDestroyed_ == spawned_) dispatcher->Dispatch<GameEvent::AllBlobDestroyed>();
}

}  // namespace DefaultNamespace
