# The game's long bot-versus-bot runs, label "runs": statistics of how the bots play the shipped
# content over many matches. They are registered in an optimised tree without sanitizers
# (TEVRA_GAME_RUNS, which tools/release-checks.sh sets), where a whole match takes about a second;
# the sanitizer tree plays single matches to check memory and determinism.

# The run command's bot battles are fair and varied over seeds 1 to 20:
# every match is won within 600 s, each side wins 40 % to 60 % of them, every chassis and weapon
# is bought in at least a quarter of them, both sides research in most of them and no build site
# takes more than 10 turrets in one match (tools/fairness.sh prints the table).
add_test(NAME TevraPlayer.BotMatchesAreFairAndVaried
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/fairness.sh --check --seeds 1-20 --jobs 6
    --player $<TARGET_FILE:TevraPlayer> --databuilder $<TARGET_FILE:DataBuilder>)
set_tests_properties(TevraPlayer.BotMatchesAreFairAndVaried PROPERTIES
  LABELS "runs;game;fairness" PROCESSORS 6 TIMEOUT 1200)
