# Sounds of the dress-up scene (sourced by scripts/make-sounds).
# The voice line that greets the child; the choices reuse the shared sparkle
# and the buttons the shared click.
say dressup_time "It's dress-up time!"
MADE+=(dressup_time)
