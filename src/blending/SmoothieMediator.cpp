#include <any>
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
}

void SmoothieMediator::OnRegister() {
    self_ = std::make_shared<SmoothieMediator*>(this);
    view->SetTutorialState(false);
    UpdateDecoration(userData_->GlassId);

    view->OnClick.Connect(this, &SmoothieMediator::OnSmoothieClick);
    view->OnUp.Connect(this, &SmoothieMediator::OnSmoothieUp);
    view->OnSpawned.Connect(this, &SmoothieMediator::OnSpawned);
    view->Destroyer()->OnEnter.Connect(this, &SmoothieMediator::OnDropDestroyed);
    view->OnDropLost.Connect(this, &SmoothieMediator::OnDropLost);

    dispatcher->AddListener(GameEvent::IngredientClick, this, &SmoothieMediator::OnIngredientClick);
    dispatcher->AddListener(GameEvent::GoalsGenerated, this, &SmoothieMediator::OnGoalsGenerated);
    dispatcher->AddListener(GameEvent::ShowGlassMarks, this, &SmoothieMediator::OnShowGlassMarks);
    dispatcher->AddListener(GameEvent::LevelComplete, this, &SmoothieMediator::OnLevelComplete);
    dispatcher->AddListener(GameEvent::GlassUpdate, this, &SmoothieMediator::OnGlassUpdate);
    dispatcher->AddListener(GameEvent::GameStart, this, &SmoothieMediator::OnGameStart);
    dispatcher->AddListener(GameEvent::RightIngredientUpdate, this,
                            &SmoothieMediator::OnRightIngredientUpdate);
}

void SmoothieMediator::OnRemove() {
    view->OnClick.Disconnect(this, &SmoothieMediator::OnSmoothieClick);
    view->OnUp.Disconnect(this, &SmoothieMediator::OnSmoothieUp);
    view->OnSpawned.Disconnect(this, &SmoothieMediator::OnSpawned);
    view->Destroyer()->OnEnter.Disconnect(this, &SmoothieMediator::OnDropDestroyed);
    view->OnDropLost.Disconnect(this, &SmoothieMediator::OnDropLost);

    dispatcher->RemoveListener(GameEvent::IngredientClick, this, &SmoothieMediator::OnIngredientClick);
    dispatcher->RemoveListener(GameEvent::GoalsGenerated, this, &SmoothieMediator::OnGoalsGenerated);
    dispatcher->RemoveListener(GameEvent::ShowGlassMarks, this, &SmoothieMediator::OnShowGlassMarks);
    dispatcher->RemoveListener(GameEvent::LevelComplete, this, &SmoothieMediator::OnLevelComplete);
    dispatcher->RemoveListener(GameEvent::GlassUpdate, this, &SmoothieMediator::OnGlassUpdate);
    dispatcher->RemoveListener(GameEvent::GameStart, this, &SmoothieMediator::OnGameStart);
    dispatcher->RemoveListener(GameEvent::RightIngredientUpdate, this,
                               &SmoothieMediator::OnRightIngredientUpdate);
    // A spawn routine still waiting on the counters finds nobody to ask from now on.
    if (self_) *self_ = nullptr;
    self_.reset();
}

// ---- Selecting and buying ----

void SmoothieMediator::OnIngredientClick(const Core::EventRecord& e) {
    const auto* click = std::any_cast<Data::IngredientClick>(&e.data);
    if (!click) {
        Engine::Log::Error("IngredientClick payload is not an IngredientClick");
        return;
    }
    const Data::IngredientType type = click->IngredientType();
    Data::IngredientPtr ingredient = ingredientSettings_->GetIngredient(type);
    if (!ingredient) {
        Engine::Log::Error("No ingredient " + std::string(Data::IngredientName(type)) + " in the catalogue");
        return;
    }
    if (click->IsAvailable()) {
        dispatcher->Dispatch(GameEvent::Click);
        dispatcher->Dispatch(GameEvent::IngredientChange, ingredient);
        return;
    }
    const std::uint16_t price = ingredient->Price();
    if (userData_->CanAfford(price)) {
        userData_->OnIngredientBought(type, price);
        userData_->Save();
        dispatcher->Dispatch(GameEvent::IngredientBought, type);
        return;
    }
    dispatcher->Dispatch(GameEvent::Click);
}

void SmoothieMediator::OnRightIngredientUpdate(const Core::EventRecord& e) {
    const auto type = e.Data<Data::IngredientType>();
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

void SmoothieMediator::OnGoalsGenerated(const Core::EventRecord& e) {
    goalConfigs_ = e.Data<std::vector<Data::GoalConfig>>();
    if (smoothieGoalController_->IsFreeHintLevel()) view->UpdateMarks(goalConfigs_);
}

void SmoothieMediator::OnShowGlassMarks() {
    view->UpdateMarks(goalConfigs_);
}

void SmoothieMediator::OnGlassUpdate(const Core::EventRecord& e) {
    UpdateDecoration(e.Data<std::string>());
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

void SmoothieMediator::OnGameStart(const Core::EventRecord& e) {
    if (e.Data<bool>())
        view->Appear();
    else
        view->Show();
}

// ---- Pressing ----

void SmoothieMediator::OnSmoothieClick() {
    if (!currentIngredient_) {
        Engine::Log::Error("CurrentIngredient is null");
        return;
    }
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
    dispatcher->Dispatch(GameEvent::SmoothieClick);
}

void SmoothieMediator::OnSmoothieUp() {
    view->StopShacking();
    view->RecoveryIngredient();
    view->StopJuice();
}

void SmoothieMediator::OnLevelComplete() {
    levelComplete_ = true;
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
            dispatcher->Dispatch(GameEvent::BlobDestroyedNotification);
        currentProgress_ = static_cast<float>(destroyed_) /
                           static_cast<float>(visualSettings_->BlobInGlass()) *
                           visualSettings_->JuiceMultiplier();
        // Once the level has ended the tracker no longer takes drops and the juice picture stays
        // as it was: the surface stays at the juice shown, and later drops vanish there.
        const bool shown = !levelComplete_;
        if (shown) view->UpdateDestroyerPosition(currentProgress_);
        dispatcher->Dispatch(GameEvent::JuiceSqueezed, currentProgress_);
        // Painted once the tracker has taken the drop, so the picture shows the juice with it.
        if (shown) {
            const auto& layers = smoothieGoalController_->ProgressConfigs();
            Engine::TexturePtr juice = Data::ViewExtensions::Generate(layers, JUICE_WIDTH, JUICE_HEIGHT);
            goalTextureStorage_->ProgressTexture = juice;
            // The glass may show the layers finer than the shared picture's hundred rows.
            const auto [w, h] = view->JuiceResolution({JUICE_WIDTH, JUICE_HEIGHT});
            view->UpdateJuice(
                w == JUICE_WIDTH && h == JUICE_HEIGHT ? juice : Data::ViewExtensions::Generate(layers, w, h));
        }
    }
    CountGone();
}

void SmoothieMediator::OnDropLost() {
    CountGone();
}

void SmoothieMediator::CountGone() {
    ++allDestroyed_;
    if (allDestroyed_ == spawned_) dispatcher->Dispatch(GameEvent::AllBlobDestroyed);
}

}  // namespace DefaultNamespace
