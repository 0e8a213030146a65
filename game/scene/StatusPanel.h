#pragma once
// cStatusPanel: the level's head-up display: resource counters, aims and times.

class cGameResources;

class cStatusPanel {
public:
  // Rewrites the resource counters from the stock.
  void updateResources();
  // One-shot effect at the counter of each resource of the set.
  void playResourceEffects(const cGameResources& resources);
  // Rebuilds the aim display from the level's aims.
  void updateAims();
  // Refreshes the time text and bar from the level's clock and target times.
  void updateTime();
  // Shown over the level; hidden while a briefing plays.
  void show();
  void hide();
  // 0 gold, 1 silver, 2 no medal; -1 before the first evaluation.
  int getMedal();
};

// The panel; null when no level is loaded.
cStatusPanel* getStatusPanel();
