# The game's long bot-versus-bot runs, label "runs": statistics of how the bots play the shipped
# content over many matches. They are registered in an optimised tree without sanitizers
# (TEVRA_GAME_RUNS, which tools/release-checks.sh sets), where a whole match takes about a second;
# the sanitizer tree plays single matches to check memory and determinism.

# The run command's bot battles are fair and varied over sixty seeds no tuning of the bots ever
# looked at (201 to 260, chosen before they were first played; the bots were tuned on 1 to 20 and
# their variety checked on 1 to 200):
# every match is won within 600 s, each side wins 40 % to 60 % of them, every chassis and weapon
# is bought in at least a quarter of them, both sides research in most of them and no build site
# takes more than 10 turrets in one match (tools/fairness.sh prints the table).
add_test(NAME TevraPlayer.BotMatchesAreFairAndVariedOverSixtyUntunedSeeds
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/fairness.sh --check --seeds 201-260 --jobs 6
    --player $<TARGET_FILE:TevraPlayer> --databuilder $<TARGET_FILE:DataBuilder>)
set_tests_properties(TevraPlayer.BotMatchesAreFairAndVariedOverSixtyUntunedSeeds PROPERTIES
  LABELS "runs;game;fairness" PROCESSORS 6 TIMEOUT 1200)

# Every map the menu offers is a real battle for both sides at every bot level it offers: each
# map's own scene, launched with both sides under their bot directors at that level, has both
# sides place at least two structures and buy at least two mechs within 300 s of game time
# (Game/Tests/CheckMapBattles.sh prints the table).
add_test(NAME TevraPlayer.EveryMenuMapIsABattleForBothSidesAtEveryBotLevel
  COMMAND bash ${PROJECT_SOURCE_DIR}/Game/Tests/CheckMapBattles.sh --jobs 3
    --player $<TARGET_FILE:TevraPlayer> --databuilder $<TARGET_FILE:DataBuilder>)
set_tests_properties(TevraPlayer.EveryMenuMapIsABattleForBothSidesAtEveryBotLevel PROPERTIES
  LABELS "runs;game" PROCESSORS 3 TIMEOUT 1200)
