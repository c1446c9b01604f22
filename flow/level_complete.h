#pragma once
// The level-complete screen of every level scene: the reveal at the hand-off, the payout with
// its flight of coins, the award pictures, the claim bonus and the tool gallery.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/type.h"
#include "platform/tween/tween.h"

namespace sudsy {

class AudioSource;
class Button;
class CoinsKeeper;
class Image;
class Sprite;

class LevelCompleteScript : public ComponentOf<LevelCompleteScript> {
    SUDSY_COMPONENT(LevelCompleteScript)
public:
    Ref<Image> getCoin;  // the payout picture: `three`, then `nine` after a claimed bonus
    Ref<Object> claimButton;
    std::vector<Ref<Object>> stars;
    // Child 0 is the backdrop, its child 0 the content, whose child 5 is the next button.
    // Child 1 hides while the gallery is open.
    Ref<Object> LevelPanel;
    std::vector<Ref<Object>> Spirals;
    std::vector<Ref<Object>> coins;
    Ref<Object> Coin_parent;
    Ref<Object> DestinationPos;
    Ref<CoinsKeeper> Ck;
    int DiamondsCount = 0;  // the balance the counter shows
    Ref<Button> GetCOinBtn;
    Ref<AudioSource> StarSound;
    Ref<AudioSource> PanelBlow;
    Ref<AudioSource> CoinBtnSound;
    std::vector<Ref<Image>> myAwardImage;    // fill images of the three award pictures
    std::vector<Ref<Image>> AwardImgParent;  // their frames; only the current one shows
    float FS1 = 0, FS2 = 0, FS3 = 0;
    std::shared_ptr<Sprite> three;
    std::shared_ptr<Sprite> nine;
    Ref<Object> galleryPannel;
    bool isgalleryActive = false;  // levels ignore input while it is true

    // The live screen of the level scene.
    static Ref<LevelCompleteScript> i;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;

    // The hand-off from the level's completion sequence: reveals the screen.
    void LevelCompleteFun();
    // The next button: pays out and returns to the loading scene, which then loads sceneName.
    void NextLevelFun(const std::string& sceneName);
    // The claim button: a rewarded video for the 900 payout.
    void OnClaimButtonClicked(const std::string& sceneName);
    void ChangeSprite();
    void GalleryButton();
    void CrossBtn();

    Sequence SetParent();
    Sequence CoinCorotine(int o);
    Sequence ImgFillCount();

    // The level has called LevelCompleteFun; from then on the screen owns the level.
    bool handedOff() const { return handedOff_; }
    int currentActiveAward() const { return CurrentActiveAward; }
    Object* nextButtonObject() const { return nextButton.get(); }

private:
    float& AwardFill(int k);
    void PopStars();

    float RollingSpeed = 5;
    Ref<Object> nextButton;
    int CurrentActiveAward = 0;
    Ref<Object> Skip;
    bool handedOff_ = false;
    Tween galleryOpening_;
};

// True while the level-complete screen's tool gallery is open: levels and tools ignore their
// per-frame, physics-step and contact handling meanwhile.
bool GalleryOpen();

// Adds a payout to a balance, stopping at the largest int instead of wrapping.
int AddDiamonds(int balance, int payout);

}  // namespace sudsy
