# The make-up scene's voice line, played when the scene starts ("experience_snd").
say makeup_experience "Let's do your make-up!"
MADE+=(makeup_experience)
